#include "main/sync/GengXingChengXuUnit3.h"

#include "main/IndexUnit2.h"
#include "main/sync/PublisherServers.h"
#include "platform/forms/Application.h"
#include "platform/forms/SongTi.h"
#include "platform/forms/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "platform/text/Gbk.h"

#include <QLabel>
#include <QLineEdit>

TGengXinChengXun *GengXinChengXun = nullptr;

TGengXinChengXun::TGengXinChengXun(QWidget *parent)
    : ServerStrip(QStringLiteral("GengXinChengXun"), QStringLiteral(u"更新程序"), 747, parent)
{
    setFont(SongTi::font(14));

    // The countdown box lies over the bar, which nothing moves, so it stays empty.
    Edit1->setGeometry(488, 16, 121, 22);
    Edit1->show();
    Edit1->raise();

    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TGengXinChengXun::Timer1Timer()
{
    m_countdown->WriteText();
    // A tick that comes while this window's request waits only writes the text.
    if (m_countdown->RequestWaiting())
        return;
    if (m_countdown->FirstMark())
        CheckVersion();
}

void TGengXinChengXun::CheckVersion()
{
    QByteArray answer;
    {
        DelayedStart::WaitingRequest waiting(*m_countdown);
        answer = TextFetch(*IdHTTP1, PublisherServers::VersionTextUrl());
    }
    Timer1->SetEnabled(false);
    // Byte for byte, neither side trimmed: "3.1" followed by a line break is another
    // version.
    if (Gbk::encode(Form2->Label1->text()) == answer) {
        Application::ShowMessage(QStringLiteral(u"系统已经是最新版本了！"));
        Close();
        return;
    }
    // Whether the upgrader started is not looked at: the main program ends either way.
    Shell::StartByBareName(QStringLiteral("Upgrading.exe"));
    Form2->Close();
}
