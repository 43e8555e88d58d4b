#pragma once

// Each test class of the area runs through one of these; main() runs them all.
int runPlainTextBoxTest(int argc, char **argv);
int runPaperTypeTest(int argc, char **argv);
int runPaperSaveTest(int argc, char **argv);
int runOpenPaperTest(int argc, char **argv);
int runDefensiveDatabaseTest(int argc, char **argv);
