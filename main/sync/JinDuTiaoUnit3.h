#pragma once

#include "main/sync/ServerStrip.h"

#include <QByteArray>
#include <QString>

// The paper download strip: at its countdown mark it asks the catalogue server for the
// file of the paper in the main window's current row, saves it in "DownLoad/" and marks
// the row as downloaded. Failures are swallowed and leave the strip on screen.
class TForm3 : public ServerStrip {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // Handlers.
    void Timer1Timer();

    // The download of the main window's current paper; catches every failure of its own.
    void DownloadPaper();
    static QByteArray TextAfterChar(char c, const QByteArray &text);
};

extern TForm3 *Form3;
