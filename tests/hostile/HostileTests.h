#pragma once

// Each test class of the area runs through one of these; main() runs them all.
int runHostileAnswersTest(int argc, char **argv);
int runWaitingWindowsTest(int argc, char **argv);
int runReleaseAttackTest(int argc, char **argv);
