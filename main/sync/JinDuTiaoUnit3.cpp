#include "main/sync/JinDuTiaoUnit3.h"

#include "main/IndexUnit2.h"
#include "main/sync/DownloadRow.h"
#include "main/sync/LocalName.h"
#include "main/sync/PaperFolder.h"
#include "main/sync/PublisherServers.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Gbk.h"
#include "platform/text/TimeFormat.h"

#include <QLineEdit>

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : Window(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral(u"进度条"));
    setStripStyle();
    setClientSize(677, 49);
    setCentreOverMainAtFirstShow(true);

    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 0, 677, 49);

    IdHTTP1 = new HttpClient(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
    IdAntiFreeze1 = new AntiFreeze;

    Timer1 = new Timer(this, 1000, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, 0, 121, 21);
    Edit1->hide();

    m_countdown = std::make_unique<DelayedStart>(Timer1, Edit1);

    OnShow = [this] { FormShow(); };
    Timer1->OnTimer = [this] { Timer1Timer(); };
    IdHTTP1->OnWorkBegin = [this](qint64 max) { Guard::run([&] { IdHTTP1WorkBegin(max); }); };
    IdHTTP1->OnWork = [this](qint64 count) { Guard::run([&] { IdHTTP1Work(count); }); };
}

TForm3::~TForm3()
{
    delete IdAntiFreeze1;
}

void TForm3::FormShow()
{
    m_countdown->Restart();
}

void TForm3::Timer1Timer()
{
    m_countdown->WriteText();
    // A tick that comes while this window's download waits only writes the text.
    if (m_countdown->RequestWaiting())
        return;
    if (!m_countdown->FirstMark())
        return;
    {
        DelayedStart::WaitingRequest waiting(*m_countdown);
        DownloadPaper();
    }
    Timer1->SetEnabled(false);
}

void TForm3::IdHTTP1WorkBegin(qint64 workCountMax)
{
    ProgressBar1->SetMax(workCountMax);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetPosition(0);
}

void TForm3::IdHTTP1Work(qint64 workCount)
{
    ProgressBar1->SetPosition(workCount);
}

QByteArray TForm3::TextAfterChar(char c, const QByteArray &text)
{
    return LocalName::textAfterChar(c, text);
}

void TForm3::DownloadPaper()
{
    Application::ProcessMessages();
    IdAntiFreeze1->OnlyWhenIdle = false;
    try {
        const DownloadRow row = DownloadRow::take(*Form2->ADOQuery1);
        const QByteArray path =
            TextFetch(*IdHTTP1, PublisherServers::PaperFilePathUrl(row.paperNumber()));
        if (!path.isEmpty()) {
            QByteArray paper;
            IdHTTP1->Get(PublisherServers::PaperFileUrl(path), paper);
            // The server's name is GBK; on disk and in the row it is the same characters.
            const QString localName = Gbk::decode(TextAfterChar('/', path));
            PaperFolder::save(localName, paper);
            // The time comes from the same clock as the countdown, which tests pin.
            row.write(*Form2->ADOQuery1, Form2->ADOConnection1,
                      {{QStringLiteral("F_ZT"), QStringLiteral(u"打开")},
                       {QStringLiteral("F_GXSJ"), dateTimeText(DelayedStart::clock()())},
                       {QStringLiteral("F_BDWJ"), localName}});
        } else {
            row.write(*Form2->ADOQuery1, Form2->ADOConnection1,
                      {{QStringLiteral("F_ZT"), QStringLiteral(u"暂无资源")}});
        }
        Hide();
    } catch (...) {
        // A failed download is silent: the strip stays on screen.
    }
}
