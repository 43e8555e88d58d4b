/*
 * Checks that each kind of message box the application shows draws its text as plain text, so
 * markup arriving in a server's status line stays literal. It also checks that the HttpClient
 * failure message is the status line's first line, cut to 300 characters. showAndRead calls code
 * that opens a box while no test hook is installed. A 10 ms timer, firing inside the box's modal
 * loop, reads the real QMessageBox and presses OK. The data-driven rows feed each BoxKind and
 * several raw status lines through these paths, with ScriptedServer sending each reply byte for
 * byte.
 */
#include "tests/untrusted/UntrustedTests.h"

#include "platform/core/Error.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/net/HttpClient.h"
#include "platform/text/Gbk.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
using S = ScriptedServer;

// A status line a hostile server might send: rich text would make the link live.
QByteArray htmlStatusLine()
{
    // The link's label goes out as GBK bytes, and htmlStatusText holds the same line as decoded
    // text; the two must stay in step, because the tests compare what the client reports against
    // htmlStatusText.
    return "HTTP/1.1 500 <a href=\"file:///etc/passwd\">" +
           Gbk::encode(QStringLiteral(u"点此修复")) + "</a>";
}
QString htmlStatusText()
{
    return QStringLiteral(u"HTTP/1.1 500 <a href=\"file:///etc/passwd\">点此修复</a>");
}

// What a real, modal message box showed.
struct ShownBox {
    // Stays false when no modal QMessageBox appeared before `show` returned, so every test checks
    // it before trusting the other fields.
    bool found = false;
    Qt::TextFormat format = Qt::AutoText;
    // Read from the box's internal label; it keeps AutoText if that child is not found, and the
    // later comparison with PlainText then fails.
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString text;
};

// Runs `show` with no test hook in place, so the program's own QMessageBox comes up; a
// timer running under the box's loop reads what it shows and presses its OK.
ShownBox showAndRead(const std::function<void()> &show)
{
    ShownBox seen;
    QTimer watcher;
    // `show` blocks in the box's nested event loop, and the timer keeps firing there, so the box
    // is read about 10 ms after it opens.
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopping first means only the first box is read and OK is pressed once.
        watcher.stop();
        seen.found = true;
        seen.format = box->textFormat();
        seen.text = box->text();
        // The label that draws the text.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            seen.labelFormat = label->textFormat();
        // Clicking OK ends the modal loop so `show` can return; for a confirmation this makes
        // Confirm return true, which the test checks.
        box->button(QMessageBox::Ok)->click();
    });
    watcher.start();
    show();
    return seen;
}
} // namespace

class PlainTextBoxTest : public QObject {
    Q_OBJECT
private slots:
    void everyBoxShowsPlainText_data();
    void everyBoxShowsPlainText();
    void serverFailureReachesTheErrorBoxAsLiteralText();
    void failureTextIsTheStatusLinesFirstLineCut_data();
    void failureTextIsTheStatusLinesFirstLineCut();
};

void PlainTextBoxTest::everyBoxShowsPlainText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    const QString html = htmlStatusText();
    QTest::newRow("plain box") << int(Application::BoxKind::Message) << html;
    // The error box adds a full stop after the message, so the expected text differs from the
    // other rows by that one character.
    QTest::newRow("error box") << int(Application::BoxKind::Error) << html + QLatin1Char('.');
    QTest::newRow("confirmation") << int(Application::BoxKind::Confirm) << html;
    QTest::newRow("start-up error")
        << int(Application::BoxKind::StartupError)
        << QStringLiteral("Exception EHttp in module %1.\n%2.")
               .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), html);
}

void PlainTextBoxTest::everyBoxShowsPlainText()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const QString html = htmlStatusText();
    const ShownBox seen = showAndRead([&] {
        switch (Application::BoxKind(kind)) {
        case Application::BoxKind::Message:
            Application::ShowMessage(html);
            break;
        case Application::BoxKind::Error:
            Application::ShowError(html);
            break;
        case Application::BoxKind::Confirm:
            QVERIFY(Application::Confirm(html));
            break;
        case Application::BoxKind::StartupError:
            Application::ShowStartupError(QStringLiteral("EHttp"), html);
            break;
        }
    });
    QVERIFY(seen.found);
    QCOMPARE(seen.format, Qt::PlainText);
    // The label is what actually draws the text, so its format is checked as well as the box's own
    // setting.
    QCOMPARE(seen.labelFormat, Qt::PlainText);
    QCOMPARE(seen.text, shown);
}

void PlainTextBoxTest::serverFailureReachesTheErrorBoxAsLiteralText()
{
    // A failure status line holding a link was drawn as rich text: a click on it handed
    // the link to the desktop's opener.
    ScriptedServer server;
    // The status line is followed only by Content-Length 0 and a blank line, so the status line is
    // the whole failure.
    server.on("/Zelvano.asp", {S::send(htmlStatusLine() + "\r\nContent-Length: 0\r\n\r\n")});
    HttpClient client;
    QPushButton button;
    // The slot has no try/catch: the PlatformError thrown by Get must travel through Guard's
    // binding and appear as the error box read below.
    Guard::bind(&button, &QPushButton::clicked, &button, [&](bool) {
        QByteArray body;
        client.Get(server.url("/Zelvano.asp"), body);
    });
    // click() runs the slot synchronously, so the error box opens while showAndRead is still
    // inside `show`.
    const ShownBox seen = showAndRead([&] { button.click(); });
    QVERIFY(seen.found);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.text, htmlStatusText() + QLatin1Char('.'));
}

void PlainTextBoxTest::failureTextIsTheStatusLinesFirstLineCut_data()
{
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QString>("text");
    QTest::newRow("markup stays as it came") << htmlStatusLine() << htmlStatusText();
    // A lone carriage return ends the line, and everything after it is dropped from the message.
    QTest::newRow("a carriage return ends the line")
        << QByteArray("HTTP/1.1 503 Busy\rPlease run fix.sh")
        << QStringLiteral("HTTP/1.1 503 Busy");
    const QByteArray longReason(5000, 'x');
    // The prefix "HTTP/1.1 500 " is 13 characters long, so the expected text is that prefix
    // followed by 287 'x'.
    QTest::newRow("a long line is cut at 300 characters")
        << "HTTP/1.1 500 " + longReason
        << QString(QStringLiteral("HTTP/1.1 500 ") + QString(5000, QLatin1Char('x'))).left(300);
    QTest::newRow("a short line stays whole")
        << QByteArray("HTTP/1.1 404 Not Found") << QStringLiteral("HTTP/1.1 404 Not Found");
}

void PlainTextBoxTest::failureTextIsTheStatusLinesFirstLineCut()
{
    QFETCH(QByteArray, statusLine);
    QFETCH(QString, text);
    ScriptedServer server;
    server.on("/a", {S::send(statusLine + "\r\nContent-Length: 0\r\n\r\n")});
    HttpClient client;
    QString error;
    // If Get does not throw, `error` stays empty and the comparison fails.
    try {
        QByteArray body;
        client.Get(server.url("/a"), body);
    } catch (const PlatformError &e) {
        error = e.message();
    }
    QCOMPARE(error, text);
}

// main.cpp calls this with the same argc and argv it passes to every other test class.
int runPlainTextBoxTest(int argc, char **argv)
{
    PlainTextBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PlainTextBoxTest.moc"
