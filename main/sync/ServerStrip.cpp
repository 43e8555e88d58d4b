#include "main/sync/ServerStrip.h"

#include "platform/forms/Guard.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"

#include <QLineEdit>

namespace {
constexpr int StripHeight = 49;
}

ServerStrip::ServerStrip(const QString &name, const QString &caption, int width, QWidget *parent)
    : Window(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setStripStyle();
    setClientSize(width, StripHeight);
    setCentreOverMainAtFirstShow(true);

    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 0, width, StripHeight);

    IdHTTP1 = new HttpClient(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
    // The companion created last is the one in force for the whole program.
    m_antiFreeze = std::make_unique<AntiFreeze>();
    IdAntiFreeze1 = m_antiFreeze.get();

    Timer1 = new Timer(this, 1000, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, 0, 121, 21);
    Edit1->hide();

    m_countdown = std::make_unique<DelayedStart>(Timer1, Edit1);
    OnShow = [this] { FormShow(); };
}

ServerStrip::~ServerStrip() = default;

void ServerStrip::bindProgressToBar()
{
    IdHTTP1->OnWorkBegin = [this](qint64 max) { Guard::run([&] { IdHTTP1WorkBegin(max); }); };
    IdHTTP1->OnWork = [this](qint64 count) { Guard::run([&] { IdHTTP1Work(count); }); };
}

void ServerStrip::FormShow()
{
    m_countdown->Restart();
}

void ServerStrip::IdHTTP1WorkBegin(qint64 workCountMax)
{
    ProgressBar1->SetMax(workCountMax);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetPosition(0);
}

void ServerStrip::IdHTTP1Work(qint64 workCount)
{
    ProgressBar1->SetPosition(workCount);
}
