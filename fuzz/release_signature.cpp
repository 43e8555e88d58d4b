// The signature block of a release file. Arbitrary bytes as a release must be refused (the
// fuzzer cannot forge a signature); arbitrary bytes as an executable, signed, must be taken
// exactly when they are an ELF file, and refused again after any one change to the file.
#include "FuzzSupport.h"
#include "platform/core/Error.h"
#include "upgrader/ReleaseSignature.h"

#include <cstdint>
#include <sodium.h>

namespace {
struct Keys {
    QByteArray secret = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    QByteArray publicHex;
    Keys()
    {
        if (sodium_init() < 0)
            std::abort();
        unsigned char seed[crypto_sign_SEEDBYTES] = {42};
        QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
        crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                                 reinterpret_cast<unsigned char *>(secret.data()), seed);
        publicHex = publicKey.toHex();
    }
};

bool accepted(const QByteArray &release, const QByteArray &key, QByteArray *executable = nullptr)
{
    try {
        const QByteArray bytes = ReleaseSignature::verifiedExecutable(release, key);
        if (executable)
            *executable = bytes;
        return true;
    } catch (const PlatformError &) {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Keys keys;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // The input as a downloaded release.
    FUZZ_CHECK(!accepted(input, keys.publicHex));
    // The input as the configured key text.
    try {
        FUZZ_CHECK(ReleaseSignature::keyFromHex(input, 32).size() == 32);
    } catch (const PlatformError &) {
    }
    FUZZ_CHECK(!accepted(ReleaseSignature::sign("\x7f"
                                                "ELF",
                                                keys.secret),
                         input) ||
               QByteArray::fromHex(input.trimmed()).toHex() == keys.publicHex);

    // The input as an executable, signed by the publisher.
    const QByteArray release = ReleaseSignature::sign(input, keys.secret);
    QByteArray executable;
    FUZZ_CHECK(accepted(release, keys.publicHex, &executable) == ReleaseSignature::isElf(input));
    if (ReleaseSignature::isElf(input))
        FUZZ_CHECK(executable == input);
    if (size > 0) {
        QByteArray changed = release;
        const qsizetype at = qsizetype(data[0]) * 7919 % release.size();
        changed[at] = char(changed[at] ^ (1 << (data[size - 1] % 8)));
        FUZZ_CHECK(!accepted(changed, keys.publicHex));
        FUZZ_CHECK(
            !accepted(release.chopped(1 + data[0] % ReleaseSignature::BlockSize), keys.publicHex));
    }
    return 0;
}
