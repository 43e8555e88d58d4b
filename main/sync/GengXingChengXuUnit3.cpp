#include "main/sync/GengXingChengXuUnit3.h"

#include "main/IndexUnit2.h"
#include "main/sync/PublisherServers.h"
#include "platform/forms/Application.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "platform/text/Gbk.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>

TGengXinChengXun *GengXinChengXun = nullptr;

TGengXinChengXun::TGengXinChengXun(QWidget *parent) : Window(parent)
{
    setObjectName(QStringLiteral("GengXinChengXun"));
    setWindowTitle(QStringLiteral(u"更新程序"));
    setStripStyle();
    setClientSize(747, 49);
    setCentreOverMainAtFirstShow(true);
    QFont face;
    face.setFamilies(
        {QStringLiteral(u"宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    face.setPixelSize(14);
    setFont(face);

    // The bar fills the strip; nothing moves it, so it stays empty.
    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 0, 747, 49);

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(488, 16, 121, 22);
    Edit1->raise();

    IdHTTP1 = new HttpClient(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
    // Present but not in force: the download window's companion is created later.
    m_antiFreeze = std::make_unique<AntiFreeze>();
    IdAntiFreeze1 = m_antiFreeze.get();

    Timer1 = new Timer(this, 1000, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    m_countdown = std::make_unique<DelayedStart>(Timer1, Edit1);

    OnShow = [this] { FormShow(); };
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

TGengXinChengXun::~TGengXinChengXun() = default;

void TGengXinChengXun::FormShow()
{
    m_countdown->Restart();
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
