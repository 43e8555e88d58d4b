/*
 * Runs the catalogue update strip. Each timer tick writes the countdown text. A tick that meets
 * the first mark, with no request waiting, fetches the papers newer than the last paper number and
 * decodes the answer from GBK into the memo. It then stops the timer and either clicks the hidden
 * import button or reports that nothing is new and closes.
 */
#include "main/sync/AddUnit3.h"

#include "main/IndexUnit2.h"
#include "main/sync/PublisherServers.h"
#include "main/sync/RowList.h"
#include "platform/data/DbQuery.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Gbk.h"

#include <QPlainTextEdit>
#include <QPushButton>

TAddSp *AddSp = nullptr;

TAddSp::TAddSp(QWidget *parent)
    : ServerStrip(QStringLiteral("AddSp"), QStringLiteral(u"更新题库"), 744, parent)
{
    // Without Form2 the query gets no connection; CreateApplicationObjects builds Form2 before
    // AddSp.
    ADOQuery1 = new DbQuery(Form2 ? Form2->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();

    Button2 = new QPushButton(QStringLiteral("Button2"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->hide();

    Timer1->OnTimer = [this] { Timer1Timer(); };
    bindProgressToBar();
    Guard::bind(Button2, &QPushButton::clicked, this, [this](bool) { Button2Click(); });
}

void TAddSp::Timer1Timer()
{
    m_countdown->WriteText();
    // A tick that comes while this window's request waits only writes the text.
    if (m_countdown->RequestWaiting())
        return;
    if (m_countdown->FirstMark())
        UpdateCatalogue();
}

void TAddSp::UpdateCatalogue()
{
    QByteArray answer;
    {
        // The marker is released when this block ends, even if the fetch throws.
        DelayedStart::WaitingRequest waiting(*m_countdown);
        const QString number = LastPaperNumber();
        answer = TextFetch(*IdHTTP1, PublisherServers::NewPapersUrl(number));
    }
    SetMemoText(Gbk::decode(answer));
    // The timer stops before the import or message box, so no later tick starts a second fetch.
    Timer1->SetEnabled(false);
    if (!MemoText().isEmpty()) {
        // The click reaches Button2Click through the Guard binding, which imports the records held
        // in MemoText.
        Button2->click();
        return;
    }
    Application::ShowMessage(QStringLiteral(u"系统已经是最新版本了！"));
    Close();
}

QString TAddSp::LastPaperNumber()
{
    ADOQuery1->Close();
    ADOQuery1->SetSQL(QStringLiteral("select top 1 * from QMR_TM order by f_bh desc"));
    ADOQuery1->Open();
    if (ADOQuery1->RecordCount() == 0)
        return QStringLiteral("1");
    const QString number = ADOQuery1->FieldAsString(QStringLiteral("F_bh"));
    return number.isEmpty() ? QStringLiteral("1") : number;
}

QString TAddSp::TextBetween(const QString &text, const QString &openingTag,
                            const QString &closingTag)
{
    return RowList::textBetween(text, openingTag, closingTag);
}

void TAddSp::SetMemoText(const QString &text)
{
    m_memoText = text;
    Memo1->setPlainText(text);
}
