#include "upgrader/Unit1.h"

#include "platform/core/Error.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/SongTi.h"
#include "platform/net/AntiFreeze.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "settings/PublisherAddresses.h"
#include "settings/Settings.h"
#include "upgrader/BannerImage.h"
#include "upgrader/DownloadPercent.h"
#include "upgrader/ReleaseInstaller.h"
#include "upgrader/ReleaseSignature.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

TForm1 *Form1 = nullptr;

namespace {
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

TForm1::TForm1(QWidget *parent) : Window(parent)
{
    buildLayout();
    bindEvents();
}

TForm1::~TForm1() = default;

QByteArray TForm1::ReleaseUrl()
{
    return VersionUrl(NewExecutablePath);
}

void TForm1::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(u"升级系统"));
    QFont face;
    face.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    face.setPixelSize(11);
    setFont(face);
    // Outer size 497 x 380 with a sizeable frame: a client area of 489 x 346.
    setClientSize(489, 346);
    move(319, 163);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setGeometry(0, 0, 489, 289);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    // The banner at its own size from the top-left corner; the box clips it.
    Image1 = named(new QLabel(Panel1), "Image1");
    Image1->setGeometry(0, 0, 153, 289);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    try {
        Image1->setPixmap(QPixmap::fromImage(BannerImage::banner()));
    } catch (const std::exception &e) {
        qWarning("The banner could not be decoded: %s", e.what());
    }

    Label1 = named(new QLabel(QStringLiteral(u"欢迎您升级 Zelvano系统"), Panel1), "Label1");
    Label1->setFont(SongTi::font(16, true));
    Label1->move(168, 16);
    Label1->adjustSize();

    Memo1 = named(new QPlainTextEdit(Panel1), "Memo1");
    Memo1->setGeometry(184, 72, 281, 113);
    Memo1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Memo1->setLineWidth(1);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Label6 = named(new QLabel(QStringLiteral(u"正在下载..."), Panel1), "Label6");
    Label6->setFont(SongTi::font(13, false));
    QPalette red = Label6->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label6->setPalette(red);
    Label6->move(256, 208);
    Label6->adjustSize();

    ProgressBar1 = named(new ProgressBar(Panel1), "ProgressBar1");
    ProgressBar1->setGeometry(192, 264, 150, 21);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    ProgressBar1->SetPosition(0);

    Button1 = named(new QPushButton(QStringLiteral(u"升级"), this), "Button1");
    Button1->setGeometry(288, 304, 75, 25);
    Button2 = named(new QPushButton(QStringLiteral(u"取消"), this), "Button2");
    Button2->setGeometry(392, 304, 75, 25);

    // Tab order: "升级", the log, "取消"; "升级" holds the focus at start.
    setTabOrder(Button1, Memo1);
    setTabOrder(Memo1, Button2);
    Button1->setFocus();

    IdHTTP1 = named(new HttpClient(this), "IdHTTP1");
    m_antiFreeze = std::make_unique<AntiFreeze>();
    IdAntiFreeze1 = m_antiFreeze.get();
}

void TForm1::bindEvents()
{
    OnActivate = [this] { FormActivate(); };
    OnClose = [this] { FormClose(); };
    Guard::bind(Button1, &QPushButton::clicked, this, [this](bool) { Button1Click(); });
    Guard::bind(Button2, &QPushButton::clicked, this, [this](bool) { Button2Click(); });
    // Called from inside the transfer: a failure here fails the transfer.
    IdHTTP1->OnWorkBegin = [this](qint64 max) { IdHTTP1WorkBegin(max); };
    IdHTTP1->OnWork = [this](qint64 count) { IdHTTP1Work(count); };
}

void TForm1::FormActivate()
{
    // Returning from a message box or from another program activates the window again;
    // the hint belongs to the first activation only.
    if (m_hintShown)
        return;
    m_hintShown = true;
    Application::ShowMessage(QStringLiteral(u"请点击“升级”按钮进行升级"));
}

void TForm1::Button2Click()
{
    Close();
}

void TForm1::FormClose()
{
    // Closing ends the program once control is back in the outer loop; a running transfer
    // is ended now, so the step fails and returns without writing anything.
    m_closing = true;
    if (m_transferring)
        IdHTTP1->Abort();
}

QByteArray TForm1::downloadVerifiedRelease()
{
    // A close handled while the step painted its first lines ends it before the transfer.
    if (m_closing)
        throw PlatformError(QStringLiteral("Aborted"), QStringLiteral("Operation aborted."));
    QByteArray release;
    m_transferring = true;
    try {
        IdHTTP1->Get(ReleaseUrl(), release);
    } catch (...) {
        m_transferring = false;
        throw;
    }
    m_transferring = false;
    return ReleaseSignature::verifiedExecutable(release, Settings::instance().publisherKey);
}

void TForm1::Button1Click()
{
    Memo1->appendPlainText(QStringLiteral(u"正在为您下载最新版本程序，请稍后。"));
    Button1->setEnabled(false);
    Button1->setText(QStringLiteral(u"正在升级"));
    Application::ProcessMessages();
    IdAntiFreeze1->OnlyWhenIdle = false;

    QByteArray executable;
    try {
        Memo1->appendPlainText(QStringLiteral(u"这个过程可能需要几分钟时间。"));
        Memo1->appendPlainText(QStringLiteral(u"系统正在更新中！"));
        executable = downloadVerifiedRelease();
        Memo1->appendPlainText(QStringLiteral(u"系统更新完成！"));
    } catch (...) {
        Memo1->appendPlainText(QStringLiteral(u"升级程序出错!,联系QQ：") +
                               Settings::instance().supportContact);
        return;
    }

    // A failed write leaves the old executable whole and goes up to the error box.
    ReleaseInstaller::install(executable, QDir::currentPath() + QStringLiteral("/Zelvano.exe"));
    executable.clear();
    Memo1->appendPlainText(QStringLiteral(u"您的系统也经是最新版本了"));
    Shell::StartByBareName(QStringLiteral("Zelvano.exe"));
    Close();
}

void TForm1::IdHTTP1WorkBegin(qint64 workCountMax)
{
    ProgressBar1->SetMax(workCountMax);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetPosition(0);
}

void TForm1::IdHTTP1Work(qint64 workCount)
{
    ProgressBar1->SetPosition(workCount);
    Label6->setText(DownloadPercent::labelText(ProgressBar1->Position(), ProgressBar1->Max()));
    Label6->adjustSize();
}
