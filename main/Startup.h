#pragma once

// Creates the main program's six objects in their fixed order, each reachable through
// its global: Form2, AddSp, GengXinChengXun, ChangJianWenTi, Form3, dbm. Throws when
// the database cannot be opened while the main window is created.
void CreateApplicationObjects();

// Deletes the six objects and clears their globals (tests create them afresh).
void DestroyApplicationObjects();

// Qt's own words in the user's language, creation with the start-up error path, then
// the main window shown. Returns false when
// start-up failed: the error box has been shown and no window was.
bool StartZelvano();

// The whole program. Returns the process's exit code.
int RunZelvano(int argc, char **argv);
