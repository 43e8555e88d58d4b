#include "main/IndexUnit2.h"

#include "main/ChangJianWenTiUnit3.h"
#include "main/DBMUnit2.h"
#include "main/HideAnimation.h"
#include "main/sync/AddUnit3.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "main/sync/JinDuTiaoUnit3.h"
#include "main/sync/PaperFolder.h"
#include "main/sync/PublisherServers.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/SongTi.h"
#include "platform/forms/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "platform/text/Gbk.h"
#include "settings/Settings.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

TForm2 *Form2 = nullptr;

namespace {
const QString InitialCatalogueSql =
    QStringLiteral("select top 100 * from QMR_TM  order by f_id desc");
const QString NewestItems = QStringLiteral(u"最新发布商品");
const QString PaperListCaption = QStringLiteral(u"　　试卷列表　　");

QFrame *panel(QWidget *parent, const char *name, bool raised)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(raised ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
    return frame;
}
} // namespace

QString TForm2::Version()
{
    return QStringLiteral("3.1");
}

QString TForm2::ConnectionString()
{
    return QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=data/data.mdb;"
        "Mode=Share Deny None;Extended Properties=\"\";Persist Security Info=False;"
        "Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
        "Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=5;"
        "Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;"
        "Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database Password=\"\";"
        "Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;"
        "Jet OLEDB:Don't Copy Locale on Compact=False;"
        "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
}

TForm2::TForm2(QWidget *parent) : Window(parent)
{
    setObjectName(QStringLiteral("Form2"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    // The database first: a file that cannot be opened stops the program before any
    // window has been shown.
    auto connection = std::make_unique<DbConnection>(ConnectionString());
    connection->Open();
    ADOConnection1 = connection.release();
    ADOQuery1 = new DbQuery(ADOConnection1, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->SetSQL(InitialCatalogueSql);
    try {
        ADOQuery1->Open();
    } catch (...) {
        delete ADOQuery1;
        delete ADOConnection1;
        throw;
    }

    IdHTTP1 = new HttpClient(this);
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
    Timer1 = new Timer(this, 1000, true);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    buildMenu();
    buildLayout();
    m_countdown = std::make_unique<DelayedStart>(Timer1, Edit1);
    bindEvents();
}

TForm2::~TForm2()
{
    delete ADOQuery1;
    ADOQuery1 = nullptr;
    delete ADOConnection1;
}

void TForm2::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setNativeMenuBar(false);
    auto item = [](QAction *action, const char *name) {
        action->setObjectName(QLatin1String(name));
        return action;
    };
    N1 = MainMenu1->addMenu(QStringLiteral(u"文件"));
    N1->setObjectName(QStringLiteral("N1"));
    N10 = item(N1->addAction(QStringLiteral(u"退出")), "N10");
    N6 = item(MainMenu1->addAction(QStringLiteral(u"题库列表")), "N6");
    N2 = MainMenu1->addMenu(QStringLiteral(u"下载/打开"));
    N2->setObjectName(QStringLiteral("N2"));
    N11 = item(N2->addAction(QStringLiteral(u"下载试卷")), "N11");
    N12 = item(N2->addAction(QStringLiteral(u"打开试卷")), "N12");
    N3 = MainMenu1->addMenu(QStringLiteral(u"更新"));
    N3->setObjectName(QStringLiteral("N3"));
    N8 = item(N3->addAction(QStringLiteral(u"更新题库")), "N8");
    N9 = item(N3->addAction(QStringLiteral(u"更新软件")), "N9");
    N5 = item(MainMenu1->addAction(QStringLiteral(u"退出系统")), "N5");
}

void TForm2::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(MainMenu1);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(33);
    Label2 = new QLabel(QStringLiteral(u"Halvern产品："), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(SongTi::font(19));
    Label2->setStyleSheet(QStringLiteral("color: #008000;"));
    Label2->move(592, 11);
    Label3 = new QLabel(Settings::instance().makerUrl, GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont lishu(QStringLiteral(u"隶书"));
    lishu.setPixelSize(16);
    Label3->setFont(lishu);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->move(714, 12);
    Label3->installEventFilter(this);
    outer->addWidget(GroupBox1);

    Panel1 = panel(this, "Panel1", false);
    auto *panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(12);
    Splitter1->setChildrenCollapsible(false);
    panel1Layout->addWidget(Splitter1);

    Panel2 = panel(Splitter1, "Panel2", true);
    // The version label and the countdown box lie under the tree, which covers them.
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(48, 472);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setText(QStringLiteral("Edit1"));
    Edit1->move(32, 456);
    Edit1->hide();
    TreeView1 = new QTreeWidget(Panel2);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setFont(SongTi::font(14));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    for (const QString &exam : {QStringLiteral(u"公务员考试"), QStringLiteral(u"高考")}) {
        auto *node = new QTreeWidgetItem(TreeView1, QStringList{exam});
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    TreeView1->installEventFilter(this);
    auto *panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(2, 2, 2, 2);
    panel2Layout->addWidget(TreeView1);
    Splitter1->addWidget(Panel2);

    Panel3 = panel(Splitter1, "Panel3", false);
    auto *panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    Panel5 = panel(Panel3, "Panel5", true);
    panel3Layout->addWidget(Panel5);
    auto *panel5Layout = new QVBoxLayout(Panel5);
    panel5Layout->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(Panel5);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFont(SongTi::font(14));
    panel5Layout->addWidget(PageControl1);
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *pageLayout = new QVBoxLayout(TabSheet3);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new DBGrid(TabSheet3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFont(SongTi::font(14));
    DBGrid1->setColumns({
        {QStringLiteral("F_id"), QStringLiteral(u"编号"), 34, Qt::AlignLeft},
        {QStringLiteral("F_SJMC"), QStringLiteral(u"题目名称"), 296, Qt::AlignLeft},
        {QStringLiteral("F_KM"), QStringLiteral(u"职考名称"), 82, Qt::AlignLeft},
        {QStringLiteral("F_ZFL1"), QStringLiteral(u"科目"), 98, Qt::AlignLeft},
        {QStringLiteral("F_LB"), QStringLiteral(u"类别"), 100, Qt::AlignLeft},
        {QStringLiteral("F_ZT"), QStringLiteral(u"是否下载"), 92, Qt::AlignHCenter},
        {QStringLiteral("F_BZ"), QStringLiteral(u"备注"), 75, Qt::AlignLeft},
        {QStringLiteral("F_GXSJ"), QStringLiteral(u"下载时间"), 0, Qt::AlignLeft},
    });
    DBGrid1->setQuery(ADOQuery1);
    pageLayout->addWidget(DBGrid1);
    PageControl1->addTab(TabSheet3, PaperListCaption);
    Splitter1->addWidget(Panel3);
    Splitter1->setSizes({185, 800});
    Splitter1->setStretchFactor(1, 1);
    outer->addWidget(Panel1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(true);
    outer->addWidget(StatusBar1);

    // The tree comes first in the tab order, the grid after it.
    setTabOrder(TreeView1, DBGrid1);
    TreeView1->setFocus();
}

void TForm2::bindEvents()
{
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Guard::bind(TreeView1, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
                    if (current)
                        TreeView1Change(current);
                });
    Guard::bind(N10, &QAction::triggered, this, [this](bool) { N10Click(); });
    Guard::bind(N6, &QAction::triggered, this, [this](bool) { N6Click(); });
    Guard::bind(N11, &QAction::triggered, this, [this](bool) { N11Click(); });
    Guard::bind(N12, &QAction::triggered, this, [this](bool) { N12Click(); });
    Guard::bind(N8, &QAction::triggered, this, [this](bool) { N8Click(); });
    Guard::bind(N9, &QAction::triggered, this, [this](bool) { N9Click(); });
    Guard::bind(N5, &QAction::triggered, this, [this](bool) { N5Click(); });
    Guard::bind(DBGrid1, &DBGrid::doubleClicked, this, [this](auto &&...) { DBGrid1DblClick(); });
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::FocusIn && !m_treeFocusedOnce) {
        // The tree selects its first node when it first takes the focus.
        m_treeFocusedOnce = true;
        if (!TreeView1->currentItem() && TreeView1->topLevelItemCount() > 0)
            TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    } else if (watched == Label3 && (event->type() == QEvent::MouseButtonPress ||
                                     event->type() == QEvent::MouseButtonRelease)) {
        // A click is a press and a release of the left button, both on the label.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                m_label3Pressed = true;
            } else if (std::exchange(m_label3Pressed, false) &&
                       Label3->rect().contains(mouse->position().toPoint())) {
                Guard::run([this] { Label3Click(); });
            }
        }
        return true;
    }
    return Window::eventFilter(watched, event);
}

void TForm2::FormShow()
{
    m_version = Version();
    Label1->setText(m_version);
    // The frame, title bar and borders included, covers the primary screen from 0, 0;
    // the window is not maximised.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        setFrameRect(QRect(0, 0, desktop.right() + 1, desktop.bottom() + 1));
    }
    setWindowTitle(QStringLiteral("Zelvano") + m_version);
    m_countdown->Restart();
}

void TForm2::FilterCatalogue(const QString &examName)
{
    ADOQuery1->Close();
    if (examName == NewestItems) {
        ADOQuery1->SetSQL(InitialCatalogueSql);
    } else {
        ADOQuery1->SetSQL(
            QStringLiteral("select * from QMR_TM where F_KM = :exam order by f_id desc"));
        ADOQuery1->SetParameter(QStringLiteral("exam"), examName);
    }
    ADOQuery1->Open();
}

void TForm2::TreeView1Change(QTreeWidgetItem *node)
{
    const QString exam = node->text(0);
    FilterCatalogue(exam);
    PageControl1->setCurrentIndex(0);
    PageControl1->setTabText(0, QStringLiteral(u"　　") + exam + QStringLiteral(u"　　共计　") +
                                    QString::number(ADOQuery1->RecordCount()) +
                                    QStringLiteral(u"　套试卷"));
}

int &TForm2::hideAnimationMs()
{
    static int ms = 900;
    return ms;
}

void TForm2::FormClose()
{
    HideAnimation::play(this, hideAnimationMs());
    // Nothing else is cleaned up and no pending change is posted; only both connections
    // are closed, so that data.mdb alone holds every committed change and no -wal or -shm
    // file stays behind. A file that another program holds is left to that program.
    ADOConnection1->Close();
    if (dbm)
        dbm->ADOConnection1->Close();
    Application::EndProcess(0);
}

void TForm2::Timer1Timer()
{
    m_countdown->WriteText();
    // While this window's own request waits, ticks only write the countdown text, so the
    // client never carries two requests.
    if (m_countdown->RequestWaiting())
        return;
    // A failing request or query throws out of the tick: the error box tells it, the timer
    // stays on and the later bands try again. The second test below is then skipped.
    if (m_countdown->FirstMark()) {
        QByteArray answer;
        {
            DelayedStart::WaitingRequest waiting(*m_countdown);
            answer = TextFetch(*IdHTTP1, PublisherServers::VersionTextUrl());
        }
        // Byte for byte, neither side trimmed: "3.1" followed by a line break differs.
        if (Gbk::encode(Label1->text()) != answer) {
            // Ticks go on while the notice is open and may make the new-paper check.
            Application::ShowMessage(
                QStringLiteral(u"软件有了新版本，注意更新，点击\"更新软件\"！"));
            Timer1->SetEnabled(false);
        }
    }
    // Always made, whatever the version check did; it reads the countdown box as it is
    // now, which ticks under an open notice may have moved on.
    if (m_countdown->SecondMark()) {
        const QString number = AddSp->LastPaperNumber();
        QByteArray answer;
        {
            DelayedStart::WaitingRequest waiting(*m_countdown);
            answer = TextFetch(*IdHTTP1, PublisherServers::NewPaperCheckUrl(number));
        }
        // Only exactly "0" means no new papers; an empty answer or "0" with a blank does not.
        if (answer != "0") {
            Application::ShowMessage(QStringLiteral(u"有新试卷了，请注意更新，点击\"更新题库\"！"));
            Timer1->SetEnabled(false);
        }
    }
}

void TForm2::N10Click()
{
    Close();
}

void TForm2::N5Click()
{
    Close();
}

void TForm2::N6Click()
{
    PageControl1->setCurrentIndex(0);
}

void TForm2::N11Click()
{
    // The strip takes the grid's current row at its own mark, not now; the main window's
    // checks go on.
    Form3->Show();
}

void TForm2::N12Click()
{
    // The stored name may come from someone else's database: a name that leaves the paper
    // folder, names a missing file or a type the desktop would run opens nothing, silently.
    // A row without a local name opens the folder.
    const QString path =
        PaperFolder::openablePath(ADOQuery1->FieldAsString(QStringLiteral("F_BDWJ")));
    if (!path.isEmpty())
        Shell::OpenFile(path);
}

// The two update commands stop the main window's checks for the rest of the run.
void TForm2::N8Click()
{
    Timer1->SetEnabled(false);
    AddSp->Show();
}

void TForm2::N9Click()
{
    Timer1->SetEnabled(false);
    GengXinChengXun->Show();
}

void TForm2::DBGrid1DblClick()
{
    // Two readings of the state. Showing the strip never downloads at once, so the second
    // reading still gives "下载" and one double click either shows the strip or opens the
    // file. Any other state, a blank more or less included, does nothing.
    if (ADOQuery1->FieldAsString(QStringLiteral("F_ZT")) == QStringLiteral(u"下载"))
        N11Click();
    if (ADOQuery1->FieldAsString(QStringLiteral("F_ZT")) == QStringLiteral(u"打开"))
        N12Click();
}

void TForm2::Label3Click()
{
    Shell::OpenAddress(Settings::instance().makerUrl);
}

void TForm2::ButtonImage7Click()
{
    ChangJianWenTi->Show();
}
