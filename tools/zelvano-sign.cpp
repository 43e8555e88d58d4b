// zelvano-sign SECRET-KEY-FILE EXECUTABLE RELEASE-FILE
//
// Writes RELEASE-FILE: the ELF executable followed by its signature block (the Ed25519
// signature made with the publisher's secret key, and the block's magic trailer). This is
// the file the version server serves as "/orvani/down/pro/Zelvano.t". The release is
// checked against the key's public half before it is written, and that public key is
// printed, so the publisher can compare it with the one the programs were built with.

#include "upgrader/ReleaseSignature.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {
QByteArray readFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read ") + path);
    return file.readAll();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SECRET-KEY-FILE EXECUTABLE RELEASE-FILE\n", argv[0]);
        return 2;
    }
    try {
        const QByteArray secretKey =
            ReleaseSignature::keyFromHex(readFile(argv[1]), ReleaseSignature::SecretKeySize);
        const QByteArray executable = readFile(argv[2]);
        if (!ReleaseSignature::isElf(executable))
            throw std::runtime_error(std::string(argv[2]) + " is not an ELF executable");
        const QByteArray release = ReleaseSignature::sign(executable, secretKey);
        const QByteArray publicKey = ReleaseSignature::publicKeyOf(secretKey).toHex();
        // The same check the upgrader makes.
        ReleaseSignature::verifiedExecutable(release, publicKey);

        QSaveFile out(QString::fromLocal8Bit(argv[3]));
        if (!out.open(QIODevice::WriteOnly) || out.write(release) != release.size() ||
            !out.commit())
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
        std::printf("%s\n", publicKey.constData());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
