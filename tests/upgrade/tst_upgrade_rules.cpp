// The upgrader's pure rules: the general float format, the percentage text, the release
// signature check and the banner's JPEG decoding.
#include "platform/core/Error.h"
#include "platform/text/GeneralFloat.h"
#include "upgrader/BannerImage.h"
#include "upgrader/DownloadPercent.h"
#include "upgrader/ReleaseSignature.h"

#include <QLocale>
#include <QTest>

class UpgradeRules : public QObject {
    Q_OBJECT

private slots:
    // Puts the C locale back after every test function, so the German default set by the separator
    // test cannot change the rows of later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void generalFloat_data();
    void generalFloat();
    void percentFigure_data();
    void percentFigure();
    void percentUsesTheLocalesDecimalSeparator();
    void percentOfAZeroTotalFails();
    void labelText();

    void verification_data();
    void verification();
    void signingRefusesAWrongSizedSecretKey();
    void publicKeyOfMatchesTheGeneratedPair();

    void bannerDecodesAtItsOwnSize();
    void brokenJpegThrowsInsteadOfEndingTheProcess_data();
    void brokenJpegThrowsInsteadOfEndingTheProcess();
};

// The rows pin a 15-significant-digit format. Values with decimal exponents from -5 to 14 are
// written fixed, and others are written with "E", no plus sign and no exponent zeros. For example,
// 0.00001 stays fixed but 0.000001 gives 1E-6.
void UpgradeRules::generalFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole number has no separator") << 100.0 << "100";
    QTest::newRow("trailing zeros dropped") << 12.5 << "12.5";
    // 200/3 is 66.666… and rounding at the 15th significant digit turns the last 6 into 7.
    QTest::newRow("15 significant digits") << 200.0 / 3.0 << "66.6666666666667";
    // 0.1 + 0.2 is 0.30000000000000004 in binary. The noise sits past the 15th digit, so rounding
    // gives 0.3.
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << "0.3";
    QTest::newRow("0.00001 stays fixed") << 0.00001 << "0.00001";
    QTest::newRow("one millionth is scientific") << 0.000001 << "1E-6";
    QTest::newRow("scientific mantissa") << 0.0000015 << "1.5E-6";
    QTest::newRow("negative") << -2.25 << "-2.25";
    QTest::newRow("below 10^15 fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("10^15 and above scientific") << 1e15 << "1E15";
    // Rounding to 15 digits gives 1000000000000000, which is 10^15, so the value moves to the
    // scientific form.
    QTest::newRow("rounding carries into the next power") << 999999999999999.9 << "1E15";
}

void UpgradeRules::generalFloat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The separator is passed in, so these rows do not depend on the default locale.
    QCOMPARE(GeneralFloat::text(value, QLatin1Char('.')), text);
}

// Every row matches the general float text of position*100/maximum, cut to its first four
// characters. For example, 1 of 14 is 7.142857… and gives "7.14", and 9999 of 10000 is 99.99 and
// gives "99.9".
void UpgradeRules::percentFigure_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("figure");
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << "33.3";
    // 200/3 gives the text "66.6666666666667", and its first four characters are "66.6", so the
    // rounded final 7 never shows.
    QTest::newRow("2 of 3: the 15-digit 7 is cut, not rounded") << qint64(2) << qint64(3) << "66.6";
    QTest::newRow("3 of 3") << qint64(3) << qint64(3) << "100";
    QTest::newRow("1 of 20") << qint64(1) << qint64(20) << "5";
    QTest::newRow("1 of 14") << qint64(1) << qint64(14) << "7.14";
    QTest::newRow("0 of 5") << qint64(0) << qint64(5) << "0";
    QTest::newRow("1 of 8") << qint64(1) << qint64(8) << "12.5";
    QTest::newRow("9999 of 10000") << qint64(9999) << qint64(10000) << "99.9";
    // 0.001 percent is the text "0.001", which is cut to "0.00".
    QTest::newRow("1 of 100000") << qint64(1) << qint64(100000) << "0.00";
    // 100/10^8 is 0.000001, whose text "1E-6" is already four characters long.
    QTest::newRow("1 of 10^8: scientific, cut") << qint64(1) << qint64(100000000) << "1E-6";
    // Both values exceed 32 bits, so the division must be done on 64-bit values to give 50.
    QTest::newRow("beyond 32 bits") << qint64(3000000000) << qint64(6000000000) << "50";
}

void UpgradeRules::percentFigure()
{
    QFETCH(qint64, position);
    QFETCH(qint64, maximum);
    QFETCH(QString, figure);
    QCOMPARE(DownloadPercent::figure(position, maximum), figure);
}

void UpgradeRules::percentUsesTheLocalesDecimalSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The comma takes the point's place and still counts as one of the four characters, giving
    // "12,5" and "0,00".
    QCOMPARE(DownloadPercent::figure(1, 8), QStringLiteral("12,5"));
    QCOMPARE(DownloadPercent::figure(1, 100000), QStringLiteral("0,00"));
}

void UpgradeRules::percentOfAZeroTotalFails()
{
    // A body of unannounced length begins with a total of 0: its first report must fail
    // the transfer rather than show a figure.
    QVERIFY_THROWS_EXCEPTION(PlatformError, DownloadPercent::figure(0, 0));
}

void UpgradeRules::labelText()
{
    // The figure for 1 of 3, "33.3", sits between the label's fixed prefix and a percent sign.
    QCOMPARE(DownloadPercent::labelText(1, 3), QStringLiteral(u"已下载 33.3%"));
}

namespace {
// An ELF-style header followed by 200 filler bytes, 207 bytes in all. This is what
// verifiedExecutable must hand back for an accepted release.
const QByteArray Elf = QByteArrayLiteral("\x7f"
                                         "ELF\x02\x01\x01") +
                       QByteArray(200, 'x');

struct Keys {
    ReleaseSignature::KeyPair publisher = ReleaseSignature::generateKeyPair();
    ReleaseSignature::KeyPair stranger = ReleaseSignature::generateKeyPair();
};
// The function-local static generates both key pairs once per process. The data function's
// signatures and the later tests therefore use the same publisher and stranger pairs.
const Keys &keys()
{
    static const Keys k;
    return k;
}
} // namespace

void UpgradeRules::verification_data()
{
    QTest::addColumn<QByteArray>("release");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("accepted");

    // Each row pairs a whole release, the executable followed by its signature block, with the
    // public key as hex text, the same form the settings hold.
    const QByteArray publisherHex = keys().publisher.publicKey.toHex();
    const QByteArray good = ReleaseSignature::sign(Elf, keys().publisher.secretKey);

    QTest::newRow("good release") << good << publisherHex << true;
    // Hex digits are accepted in either case.
    QTest::newRow("good release, key in capitals") << good << publisherHex.toUpper() << true;
    QTest::newRow("empty body") << QByteArray() << publisherHex << false;
    QTest::newRow("no key configured") << good << QByteArray() << false;
    // 63 digits is one short of the 64 needed for the public key.
    QTest::newRow("key one digit short") << good << publisherHex.left(63) << false;
    QTest::newRow("key not hex") << good << QByteArray(64, 'g') << false;
    QTest::newRow("signed with another key")
        << ReleaseSignature::sign(Elf, keys().stranger.secretKey) << publisherHex << false;
    QByteArray tamperedBody = good;
    // Index 100 lies inside the 207 executable bytes, so the body changes while the signature
    // stays as it was.
    tamperedBody[100] = char(tamperedBody[100] ^ 1);
    QTest::newRow("one byte of the executable changed") << tamperedBody << publisherHex << false;
    QByteArray tamperedSignature = good;
    // Elf.size() + 5 lands in the signature block just past the executable, and the top bit of
    // that byte is flipped.
    tamperedSignature[Elf.size() + 5] = char(tamperedSignature[Elf.size() + 5] ^ 0x80);
    QTest::newRow("one byte of the signature changed")
        << tamperedSignature << publisherHex << false;
    QTest::newRow("no signature block") << Elf << publisherHex << false;
    QTest::newRow("magic alone") << QByteArray(ReleaseSignature::Magic) << publisherHex << false;
    // One byte after a valid block must be refused, so the block has to end the release.
    QTest::newRow("bytes after the block") << good + "x" << publisherHex << false;
    // The publisher's own signature is not enough: the body must also be an executable.
    QTest::newRow("signed, but not an executable")
        << ReleaseSignature::sign("#!/bin/sh\nrm -rf ~\n", keys().publisher.secretKey)
        << publisherHex << false;
    QTest::newRow("signed empty executable")
        << ReleaseSignature::sign(QByteArray(), keys().publisher.secretKey) << publisherHex
        << false;
}

void UpgradeRules::verification()
{
    QFETCH(QByteArray, release);
    QFETCH(QByteArray, key);
    QFETCH(bool, accepted);
    // An accepted release returns exactly Elf, with the signature block removed.
    if (accepted)
        QCOMPARE(ReleaseSignature::verifiedExecutable(release, key), Elf);
    else
        QVERIFY_THROWS_EXCEPTION(PlatformError, ReleaseSignature::verifiedExecutable(release, key));
}

void UpgradeRules::signingRefusesAWrongSizedSecretKey()
{
    // 32 bytes is not the secret-key size, so sign refuses the key before signing.
    QVERIFY_THROWS_EXCEPTION(PlatformError, ReleaseSignature::sign(Elf, QByteArray(32, 'k')));
}

void UpgradeRules::publicKeyOfMatchesTheGeneratedPair()
{
    // The signing tool relies on publicKeyOf to print the public half that a given secret key
    // belongs to.
    QCOMPARE(ReleaseSignature::publicKeyOf(keys().publisher.secretKey), keys().publisher.publicKey);
}

void UpgradeRules::bannerDecodesAtItsOwnSize()
{
    const QImage banner = BannerImage::banner();
    // 164 by 292 is the picture's own size, which the window test also expects on its label.
    QCOMPARE(banner.size(), QSize(164, 292));
    // Not a blank picture: the top and the bottom differ.
    QVERIFY(banner.pixel(5, 5) != banner.pixel(80, 285));
}

// Each row damages the embedded banner in a different way. libjpeg's default fatal-error handler
// ends the process, so decodeJpeg must turn every one of these into a PlatformError.
void UpgradeRules::brokenJpegThrowsInsteadOfEndingTheProcess_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = BannerImage::jpegBytes();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a JPEG") << QByteArray("GIF89a not a jpeg at all");
    QTest::newRow("header only") << jpeg.left(200);
    QTest::newRow("cut in the middle") << jpeg.left(jpeg.size() / 2);
    QByteArray scrambled = jpeg;
    // Each byte b from 20 to 599 becomes 0xff - b. This damages the header tables while the file
    // keeps its full length.
    for (qsizetype i = 20; i < 600; ++i)
        scrambled[i] = char(0xff - scrambled[i]);
    QTest::newRow("scrambled tables") << scrambled;
}

void UpgradeRules::brokenJpegThrowsInsteadOfEndingTheProcess()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(PlatformError, BannerImage::decodeJpeg(bytes));
}

QTEST_GUILESS_MAIN(UpgradeRules)
#include "tst_upgrade_rules.moc"
