#pragma once

#include "main/sync/ServerStrip.h"

// The software-update strip: about a second after it is shown it asks the version server
// for the current release's version; the same version is reported and the strip hides,
// a different one starts the upgrader and ends the main program.
class TGengXinChengXun : public ServerStrip {
    Q_OBJECT
public:
    explicit TGengXinChengXun(QWidget *parent = nullptr);

    // Handlers.
    void Timer1Timer();

private:
    void CheckVersion();
};

extern TGengXinChengXun *GengXinChengXun;
