// The windows that name "宋体" and the main window's paper grid, under the locale of the
// process. CTest runs this program once under each of C.UTF-8, en_US.UTF-8 and zh_CN.UTF-8.
#include "main/ChangJianWenTiUnit3.h"
#include "main/IndexUnit2.h"
#include "main/Startup.h"
#include "main/sync/GengXingChengXuUnit3.h"
#include "platform/data/widgets/DBGrid.h"
#include "platform/text/DateTimeText.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/ProgramFolder.h"
#include "upgrader/Unit1.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QRawFont>
#include <QTabWidget>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QString Uming = QStringLiteral("AR PL UMing CN");

// The face 宋体 must come out as: the designed face where it is installed, else the Song
// face the setup installs.
QString expectedSongFace()
{
    return QFontDatabase::hasFamily(QStringLiteral("SimSun")) ? QStringLiteral("SimSun") : Uming;
}

// The faces that draw `text` in `font`, in order, each once.
QStringList facesDrawing(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        if (!faces.contains(run.rawFont().familyName()))
            faces << run.rawFont().familyName();
    return faces;
}

// The columns of `widget`'s own drawing (no background) that hold ink: {first, last}, or
// {-1, -1} when it draws nothing.
std::pair<int, int> inkColumns(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A catalogue of 30 papers; the newest, on screen first, was downloaded at `downloadTime`.
void fillCatalogue(const ProgramFolder &folder, const QString &downloadTime)
{
    QStringList values;
    for (int i = 1; i <= 30; ++i)
        values << QStringLiteral("('%1','Paper %1','%2','%3')")
                      .arg(i)
                      .arg(QStringLiteral(u"公务员考试"), QStringLiteral(u"下载"));
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT) values ") +
                values.join(QLatin1Char(',')));
    folder.exec(QStringLiteral("insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT, F_GXSJ) values "
                               "('31','Paper 31','%1','%2','%3')")
                    .arg(QStringLiteral(u"公务员考试"), QStringLiteral(u"打开"), downloadTime));
}
} // namespace

class FontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyWindowDrawsTheSameSongFace();
    void headerCaptionEndsBeforeTheLink();
    void downloadTimeColumnHoldsItsWidestText_data();
    void downloadTimeColumnHoldsItsWidestText();
};

void FontsTest::initTestCase()
{
    QVERIFY2(QFontDatabase::hasFamily(Uming),
             "AR PL UMing CN is not installed (fonts-arphic-uming; scripts/setup.sh installs it)");
    qInfo("LANG=%s LC_ALL=%s, QLocale() is %s", qgetenv("LANG").constData(),
          qgetenv("LC_ALL").constData(), qPrintable(QLocale().name()));
}

void FontsTest::cleanup()
{
    DestroyApplicationObjects();
}

// Outside a Chinese locale fontconfig stood other faces in for 宋体 than under zh_CN (a
// Latin sans with a Chinese sans filling in), so the windows' texts took other widths.
void FontsTest::everyWindowDrawsTheSameSongFace()
{
    ProgramFolder folder;
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    TForm1 upgrader;
    const QList<std::pair<const char *, QWidget *>> widgets{
        {"header caption", Form2->Label2},          {"exam tree", Form2->TreeView1},
        {"page control", Form2->PageControl1},      {"paper grid", Form2->DBGrid1},
        {"software update strip", GengXinChengXun}, {"FAQ editor", ChangJianWenTi},
        {"upgrader's welcome", upgrader.Label1},    {"upgrader's status line", upgrader.Label6},
    };
    const QString expected = expectedSongFace();
    const QString sample = QStringLiteral(u"Halvern产品：12/28/2026 下载时间");
    for (const auto &[name, widget] : widgets) {
        const QString face = QFontInfo(widget->font()).family();
        QVERIFY2(face == expected, qPrintable(QStringLiteral("%1: %2").arg(name, face)));
        // Drawn, Latin letters and Chinese characters alike come from that one face.
        const QStringList drawing = facesDrawing(sample, widget->font());
        QVERIFY2(drawing == QStringList{expected},
                 qPrintable(QStringLiteral("%1: drawn in %2").arg(name, drawing.join(", "))));
    }
}

// The full-width colon of "Halvern产品：" touched "http://" of the link label.
void FontsTest::headerCaptionEndsBeforeTheLink()
{
    ProgramFolder folder;
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    QLabel *caption = Form2->Label2;
    QLabel *link = Form2->Label3;
    // The designed places.
    QCOMPARE(caption->pos(), QPoint(592, 11));
    QCOMPARE(link->pos(), QPoint(714, 12));

    // Measured in the caption's font: where its text's ink ends. (Its advance reaches past
    // the link's left edge in a Song face as in the designed one: the full-width colon
    // stands at the left of its em, blank on the right.)
    const int textLeft = caption->x() + caption->contentsRect().left();
    const int measuredEnd =
        textLeft + QFontMetrics(caption->font()).boundingRect(caption->text()).right();
    QVERIFY2(measuredEnd < link->x(), qPrintable(QStringLiteral("caption's text ends at %1, "
                                                                "the link begins at %2")
                                                     .arg(measuredEnd)
                                                     .arg(link->x())));
    // Drawn: the caption's last painted column.
    const auto [first, last] = inkColumns(caption);
    QVERIFY(first >= 0);
    QVERIFY2(caption->x() + last < link->x(),
             qPrintable(QStringLiteral("caption drawn up to %1, the link begins at %2")
                            .arg(caption->x() + last)
                            .arg(link->x())));
}

void FontsTest::downloadTimeColumnHoldsItsWidestText_data()
{
    QTest::addColumn<QString>("stored");
    const QDateTime late(QDate(2026, 12, 28), QTime(22, 28, 28));
    QTest::newRow("stored in this locale") << dateTimeText(late);
    QTest::newRow("stored under en_US: the text the column cut")
        << QStringLiteral("12/17/2026 10:50:00 AM");
    QTest::newRow("stored under en_US, widest") << QStringLiteral("12/28/2026 10:28:28 PM");
    QTest::newRow("stored under C, a month's name") << QStringLiteral("28 Dec 2026 22:28:28");
    QTest::newRow("stored under zh_TW, the designator in Chinese")
        << QStringLiteral(u"2026/12/28 下午10:28:28");
    QTest::newRow("stored under ja_JP, words between the numbers")
        << QStringLiteral(u"2026/12/28 22時28分28秒");
    // Wider than 24 average characters, the column's least width.
    QTest::newRow("stored under bg_BG, words after date and time")
        << QStringLiteral(u"28.12.2026 г. 22:28:28 ч.");
    QTest::newRow("stored under ko_KR, Hangul from a fallback face")
        << QStringLiteral(u"2026. 12. 28. 오후 10시 28분 28초");
}

// A download time stored under a locale with wider texts than this one's was cut ("12/17/2026
// 10:50:00 A"): the column fitted this locale's texts only.
void FontsTest::downloadTimeColumnHoldsItsWidestText()
{
    QFETCH(QString, stored);
    ProgramFolder folder;
    fillCatalogue(folder, stored);
    BoxRecorder boxes;
    QVERIFY(StartZelvano());
    DBGrid *grid = Form2->DBGrid1;
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    const int column = 7;
    QCOMPARE(grid->columns().at(column).fieldName, QStringLiteral("F_GXSJ"));
    const QModelIndex cell = grid->model()->index(0, column);
    QCOMPARE(cell.data().toString(), stored);

    // The cells' text stands inside the focus frame's margin and one pixel more, each side;
    // it is drawn in the grid's cell font.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const QFontMetrics cellFont(grid->font());
    auto room = [&] { return grid->visualRect(cell).width() - 2 * margin; };
    for (const QString &text :
         {stored, dateTimeText(QDateTime(QDate(2026, 12, 28), QTime(22, 28, 28)))}) {
        QTRY_VERIFY2(cellFont.horizontalAdvance(text) <= room(),
                     qPrintable(QStringLiteral("%1: %2 px of text, %3 px of room")
                                    .arg(text)
                                    .arg(cellFont.horizontalAdvance(text))
                                    .arg(room())));
    }
}

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
