#include "main/sync/JinDuTiaoUnit3.h"

#include "main/IndexUnit2.h"
#include "main/sync/DownloadRow.h"
#include "main/sync/LocalName.h"
#include "main/sync/PaperFolder.h"
#include "main/sync/PublisherServers.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "platform/text/DateTimeText.h"
#include "platform/text/Gbk.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : ServerStrip(QStringLiteral("Form3"), QStringLiteral(u"进度条"), 677, parent)
{
    Timer1->OnTimer = [this] { Timer1Timer(); };
    bindProgressToBar();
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
