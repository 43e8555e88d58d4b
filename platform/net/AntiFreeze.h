#pragma once

// The companion that decides how a waiting request keeps the program's events running.
// One companion is in force per program: the one created last.
class AntiFreeze {
public:
    AntiFreeze();
    ~AntiFreeze();
    AntiFreeze(const AntiFreeze &) = delete;
    AntiFreeze &operator=(const AntiFreeze &) = delete;

    static AntiFreeze *inForce();

    bool Active = true;
    int IdleTimeOut = 250;    // ms: one receive slice
    bool OnlyWhenIdle = true; // run events after slices that brought data only when off

    // Runs the pending events once (the application's own event processing).
    static void ProcessMessages();
};
