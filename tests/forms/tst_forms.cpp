/*
 * Each slot builds its own windows, timer or button, drives one behaviour of the forms layer and
 * checks the outcome. Where a box is expected, a BoxRecorder in scope collects its text and
 * caption for comparison. In the close tests the Window made first is the one
 * Application::MainForm returns, and a second Window plays the secondary part. The data-driven
 * error-box slot checks Application::errorBoxText directly, with no window involved.
 */
#include "platform/core/Error.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Window.h"
#include "tests/support/BoxRecorder.h"

#include <QPushButton>
#include <QtTest>

// The window base, the guarded event binding, the error box and the timer.
class FormsTest : public QObject {
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void escapingExceptionGoesToErrorBox();
    void showRunsHandlerOnlyFromHidden();
    void closingOtherWindowOnlyHides();
    void closingMainWindowRunsCloseHandler();
    void firstShowCentresOverMainWindow();
    void timerStateChanges();
    void titleIsExecutableNameWithoutExtension();
    void boxStaysAboveStrips_data();
    void boxStaysAboveStrips();
};

// The rows pin down when a full stop is added: only when the last character sorts above '.' in
// code order. '/', digits, ':', '>' and letters all do, and so do Chinese characters. Characters
// below it, such as '-', ')' and ',', are left alone. A trailing '.' itself and the empty string
// stay unchanged.
void FormsTest::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a full stop") << "Read Timeout"
                                             << "Read Timeout.";
    QTest::newRow("full stop stays") << "Connect timed out."
                                     << "Connect timed out.";
    QTest::newRow("digit gets one") << "HTTP/1.1 404"
                                    << "HTTP/1.1 404.";
    QTest::newRow("zero, the lowest digit, gets one") << "code 0"
                                                      << "code 0.";
    // Only the last character counts: text before the CRLF does not affect the result.
    QTest::newRow("colon gets one") << "Socket Error # 111\r\nConnection refused:"
                                    << "Socket Error # 111\r\nConnection refused:.";
    QTest::newRow("slash, the first character after the full stop, gets one") << "a/"
                                                                              << "a/.";
    QTest::newRow("greater-than gets one") << "<F_id>"
                                           << "<F_id>.";
    QTest::newRow("capital letter gets one") << "Error A"
                                             << "Error A.";
    QTest::newRow("hyphen sorts before the full stop") << "a-"
                                                       << "a-";
    QTest::newRow("closing bracket sorts before the full stop") << "(a)"
                                                                << "(a)";
    QTest::newRow("comma sorts before the full stop") << "a,"
                                                      << "a,";
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("Chinese text gets one") << QStringLiteral(u"失败") << QStringLiteral(u"失败.");
}

void FormsTest::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Application::errorBoxText(message), shown);
}

// The guarded handler throws, yet the error reaches the box with its full stop, under the
// application title. The handler connected after it still runs, so the exception does not end the
// signal's emission.
void FormsTest::escapingExceptionGoesToErrorBox()
{
    BoxRecorder boxes;
    QPushButton button;
    int after = 0;
    Guard::bind(&button, &QPushButton::clicked, this, [](bool) {
        throw PlatformError(QStringLiteral("EDatabaseError"), QStringLiteral("no such table: X"));
    });
    // Connected after the guarded handler, so it only counts if emission carried on past the
    // throw.
    connect(&button, &QPushButton::clicked, this, [&] { ++after; });
    button.click();
    QCOMPARE(boxes.errors(), QStringList{QStringLiteral("no such table: X.")});
    QCOMPARE(boxes.boxes[0].caption, Application::Title());
    QCOMPARE(after, 1);
}

// OnShow runs on a change from hidden to visible. A second Show while the window is already
// visible does not run it again.
void FormsTest::showRunsHandlerOnlyFromHidden()
{
    // Made before other, so other is tested as a window other than the main form.
    Window main;
    Window other;
    int shows = 0;
    other.OnShow = [&] { ++shows; };
    other.Show();
    other.Show();
    QCOMPARE(shows, 1);
    other.Hide();
    other.Show();
    QCOMPARE(shows, 2);
}

void FormsTest::closingOtherWindowOnlyHides()
{
    Window main;
    Window other;
    int closes = 0;
    other.OnClose = [&] { ++closes; };
    other.Show();
    // For a non-main window, Close only hides it: OnClose is not run, and the same object can be
    // shown again.
    other.Close();
    QVERIFY(!other.isVisible());
    QCOMPARE(closes, 0);
    other.Show();
    QVERIFY(other.isVisible());
}

void FormsTest::closingMainWindowRunsCloseHandler()
{
    Window main;
    QCOMPARE(Application::MainForm(), &main);
    int closes = 0;
    main.OnClose = [&] { ++closes; };
    main.Show();
    // For the main form, Close does run OnClose, exactly once.
    main.Close();
    QCOMPARE(closes, 1);
}

// The 1-pixel tolerance allows for halving an odd difference: a 601-pixel gap between the two
// frames cannot be split exactly, so the centres differ by up to one pixel.
void FormsTest::firstShowCentresOverMainWindow()
{
    Window main;
    main.setGeometry(100, 100, 800, 600);
    main.Show();
    Window strip;
    strip.setStripStyle();
    strip.setClientSize(200, 50);
    strip.setCentreOverMainAtFirstShow(true);
    strip.Show();
    const QPoint centre = strip.frameGeometry().center();
    QVERIFY(qAbs(centre.x() - main.frameGeometry().center().x()) <= 1);
    QVERIFY(qAbs(centre.y() - main.frameGeometry().center().y()) <= 1);
    // After the first show, the window keeps a position set by hand, so the centring happens only
    // once.
    strip.Hide();
    strip.move(5, 5);
    strip.Show();
    QCOMPARE(strip.pos(), QPoint(5, 5));
}

void FormsTest::timerStateChanges()
{
    // The third argument false leaves the 30 ms timer disabled until SetEnabled, as the next check
    // confirms. The probe below passes true and ticks without being enabled.
    Timer timer(nullptr, 30, false);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    QVERIFY(!timer.Enabled());
    timer.SetEnabled(true);
    // QTRY_VERIFY keeps the event loop running until at least two ticks arrive or the default
    // timeout ends.
    QTRY_VERIFY(ticks >= 2);
    timer.SetEnabled(false);
    const int stopped = ticks;
    // A tick already due when it was switched off is dropped too: a timer of the same
    // interval, started after, ticks three times and the stopped one not once.
    Timer probe(nullptr, 30, true);
    int probeTicks = 0;
    probe.OnTimer = [&probeTicks] { ++probeTicks; };
    QTRY_VERIFY(probeTicks >= 3);
    // The probe's three ticks take at least 90 ms, three of the stopped timer's intervals, yet its
    // count has not moved.
    QCOMPARE(ticks, stopped);
}

void FormsTest::titleIsExecutableNameWithoutExtension()
{
    // Application::Title is the test binary's own name, here tst_forms.
    QCOMPARE(Application::Title(), QStringLiteral("tst_forms"));
}

void FormsTest::boxStaysAboveStrips_data()
{
    QTest::addColumn<bool>("stripShown");
    QTest::newRow("a strip on screen") << true;
    QTest::newRow("no strip") << false;
}

// A box asked for by a strip used to open under it: the strip stays on top, and a window
// manager stacked the box below, its OK button hidden.
void FormsTest::boxStaysAboveStrips()
{
    QFETCH(bool, stripShown);
    Window main;
    main.Show();
    Window strip;
    strip.setStripStyle();
    if (stripShown)
        strip.Show();
    // Starts opposite to the expected value, so that if the single shot never ran, the comparison
    // fails in both rows.
    bool onTop = !stripShown;
    // ShowMessage returns only when its box is closed, so the check runs from a zero-time single
    // shot inside the box's modal loop. Closing the box there is what lets ShowMessage return.
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        // The stays-on-top flag is expected on the box only when a strip is on screen.
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->close();
    });
    Application::ShowMessage(QStringLiteral("done"));
    QCOMPARE(onTop, stripShown);
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(FormsTest)
#include "tst_forms.moc"
