#include "main/ChangJianWenTiUnit3.h"

#include "main/DBMUnit2.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/SongTi.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>

TChangJianWenTi *ChangJianWenTi = nullptr;

namespace {
// The configuration row the editor works on.
const QString confTable = QStringLiteral("Conf");
const QString confKeyField = QStringLiteral("F_Name");
const QString confValueField = QStringLiteral("F_Val");
QString faqKey()
{
    return QStringLiteral(u"常见问题");
}

// The window's outer size is 485 x 628 with an ordinary sizeable frame around it.
constexpr int clientWidth = 477;
constexpr int clientHeight = 594;
constexpr int memoHeight = 497;
} // namespace

TChangJianWenTi::TChangJianWenTi(QWidget *parent)
    : Window(parent), Memo1(new QPlainTextEdit(this)), Button1(new QPushButton(this)),
      ADOQuery1(new DbQuery(nullptr, this))
{
    setObjectName(QStringLiteral("ChangJianWenTi"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    buildLayout();

    OnShow = [this] { FormShow(); };
    Guard::bind(Button1, &QPushButton::clicked, this, [this](bool) { Button1Click(); });
}

TChangJianWenTi::~TChangJianWenTi()
{
    if (ChangJianWenTi == this)
        ChangJianWenTi = nullptr;
}

void TChangJianWenTi::buildLayout()
{
    setWindowTitle(QStringLiteral(u"常见问题"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(SongTi::font(14));
    setClientSize(clientWidth, clientHeight);
    setCentreOverMainAtFirstShow(true);

    Memo1->setPlainText(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setGeometry(0, 0, clientWidth, memoHeight);

    Button1->setText(QStringLiteral(u"保存常见问题"));
    Button1->setGeometry(182, 523, 153, 33);
    setTabOrder(Memo1, Button1);
}

void TChangJianWenTi::resizeEvent(QResizeEvent *event)
{
    // The memo spans the client width at any window size.
    Memo1->setGeometry(0, 0, event->size().width(), memoHeight);
    Window::resizeEvent(event);
}

QString TChangJianWenTi::memoLines() const
{
    // Block by block rather than toPlainText(), which turns no-break spaces into blanks.
    QStringList lines;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(QStringLiteral("\r\n"));
}

QString TChangJianWenTi::MemoText() const
{
    // The memo splits lines at a lone LF or CR as well and gives them back joined by CR LF;
    // an unedited text must go back as it came. Before any showing both kept texts are
    // empty, as the memo's are.
    const QString lines = memoLines();
    return lines == m_readTextLines ? m_readText : lines;
}

void TChangJianWenTi::FormShow()
{
    const QString text = dbm->LookupField(confTable, confKeyField, faqKey(), confValueField);
    Memo1->setPlainText(text);
    m_readText = text;
    m_readTextLines = memoLines();
}

void TChangJianWenTi::Button1Click()
{
    const QString status =
        dbm->UpdateField(confTable, confKeyField, faqKey(), confValueField, MemoText(), QString());

    ADOQuery1->Close();
    ADOQuery1->SetSQL(QStringLiteral("select * from webList"));
    ADOQuery1->Open();
    while (!ADOQuery1->Eof()) {
        // Every turn selects the same pending row, so the first turn's row is the one
        // that later turns overwrite.
        DbQuery *log = dbm->ADOFun;
        log->Close();
        log->SetSQL(QStringLiteral(u"Select top 1 * from GXLog where F_spmc='更新：常见问题' "
                                   u"and F_SFGX<>'已更新'"));
        log->Open();
        if (log->RecordCount() > 0)
            log->Edit();
        else
            log->Append();
        log->SetFieldAsString(QStringLiteral("F_spid"), faqKey());
        log->SetFieldAsString(QStringLiteral("F_spmc"), QStringLiteral(u"更新：常见问题"));
        log->SetFieldAsString(QStringLiteral("F_WZMC"),
                              ADOQuery1->FieldAsString(QStringLiteral("F_Title")));
        log->SetFieldAsString(QStringLiteral("F_SFGX"), QStringLiteral(u"未更新"));
        log->SetFieldAsString(QStringLiteral("F_Biao"),
                              QStringLiteral("Conf_peizhi_ChangJianWenTi"));
        log->Post();
        ADOQuery1->Next();
    }

    Application::ShowMessage(status == Tdbm::UpdateFailedText() ? Tdbm::UpdateFailedText()
                                                                : QStringLiteral(u"保存成功！"));
}
