// zelvano-keygen SECRET-KEY-FILE
//
// Makes a new publisher key pair for signing releases. The secret key is written as 128
// hex digits to SECRET-KEY-FILE (created with mode 0600; an existing file is never
// overwritten); the public key, 64 hex digits, goes to standard output: it is the value
// of the build setting ZELVANO_PUBLISHER_KEY.

#include "upgrader/ReleaseSignature.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SECRET-KEY-FILE\n", argv[0]);
        return 2;
    }
    const char *path = argv[1];
    try {
        const ReleaseSignature::KeyPair pair = ReleaseSignature::generateKeyPair();
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], path, std::strerror(errno));
            return 1;
        }
        const QByteArray secret = pair.secretKey.toHex() + '\n';
        const bool written =
            ::write(fd, secret.constData(), static_cast<size_t>(secret.size())) == secret.size() &&
            ::fsync(fd) == 0;
        ::close(fd);
        if (!written) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path);
            ::unlink(path);
            return 1;
        }
        std::printf("%s\n", pair.publicKey.toHex().constData());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
