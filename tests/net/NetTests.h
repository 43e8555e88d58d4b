#pragma once

// Each test class of the area runs through one of these; main() runs them all.
int runAnswerParserTest(int argc, char **argv);
int runRequestBytesTest(int argc, char **argv);
int runAnswerTest(int argc, char **argv);
int runConnectionTest(int argc, char **argv);
int runWaitingTest(int argc, char **argv);
int runCookieTest(int argc, char **argv);
int runStrictAnswerTest(int argc, char **argv);
