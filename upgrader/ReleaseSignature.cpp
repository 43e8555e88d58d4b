/*
 * Checks and builds signed release files with libsodium's Ed25519 detached signatures.
 * verifiedExecutable validates the hex public key, finds the 72-byte trailing block, verifies the
 * signature over every byte before it and strips the block; sign produces the same layout. Each
 * function that calls libsodium calls initialise first, and every refusal throws PlatformError
 * through refuse.
 */
#include "upgrader/ReleaseSignature.h"

#include "platform/core/Error.h"

#include <cctype>
#include <sodium.h>

namespace ReleaseSignature {
namespace {
[[noreturn]] void refuse(const QString &why)
{
    throw PlatformError(QStringLiteral("ESignature"), QStringLiteral("Release refused: ") + why);
}

void initialise()
{
    // sodium_init returns a negative value only on failure and 1 when already initialised, so
    // calling it per operation is harmless.
    if (sodium_init() < 0)
        throw PlatformError(QStringLiteral("ESignature"),
                            QStringLiteral("The signature library could not start"));
}

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}
} // namespace

bool isElf(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\x7f"
                                              "ELF"));
}

QByteArray keyFromHex(const QByteArray &hex, int size)
{
    const QByteArray digits = hex.trimmed();
    // Both checks are needed because QByteArray::fromHex silently skips non-hex characters; a
    // 32-byte public key needs exactly 64 digits.
    if (digits.size() != size * 2)
        refuse(QStringLiteral("the key is not %1 hex digits").arg(size * 2));
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            refuse(QStringLiteral("the key is not hex text"));
    return QByteArray::fromHex(digits);
}

QByteArray verifiedExecutable(const QByteArray &release, const QByteArray &publicKeyHex)
{
    initialise();
    if (publicKeyHex.trimmed().isEmpty())
        refuse(QStringLiteral("no publisher key is configured"));
    const QByteArray key = keyFromHex(publicKeyHex, PublicKeySize);
    if (release.size() < BlockSize || !release.endsWith(QByteArray(Magic, MagicSize)))
        refuse(QStringLiteral("the file carries no signature block"));
    const qsizetype executableSize = release.size() - BlockSize;
    // For a 1072-byte release the executable is bytes 0 to 999, the signature bytes 1000 to 1063,
    // then the 8 magic bytes.
    const unsigned char *signature = bytesOf(release) + executableSize;
    if (crypto_sign_verify_detached(signature, bytesOf(release),
                                    static_cast<unsigned long long>(executableSize),
                                    bytesOf(key)) != 0)
        refuse(QStringLiteral("the signature does not match the publisher's key"));
    QByteArray executable = release.left(executableSize);
    // The ELF check runs only after verification, so even a correctly signed non-executable is
    // refused.
    if (!isElf(executable))
        refuse(QStringLiteral("the signed file is not an executable"));
    return executable;
}

QByteArray sign(const QByteArray &executable, const QByteArray &secretKey)
{
    initialise();
    if (secretKey.size() != SecretKeySize)
        refuse(QStringLiteral("the secret key is not %1 bytes").arg(SecretKeySize));
    QByteArray signature(SignatureSize, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         bytesOf(executable), static_cast<unsigned long long>(executable.size()),
                         bytesOf(secretKey));
    return executable + signature + QByteArray(Magic, MagicSize);
}

KeyPair generateKeyPair()
{
    initialise();
    KeyPair pair{QByteArray(SecretKeySize, '\0'), QByteArray(PublicKeySize, '\0')};
    // libsodium takes the public key first, while the struct lists the secret key first.
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    initialise();
    if (secretKey.size() != SecretKeySize)
        refuse(QStringLiteral("the secret key is not %1 bytes").arg(SecretKeySize));
    QByteArray publicKey(PublicKeySize, '\0');
    // A libsodium Ed25519 secret key holds its public key in its last 32 bytes, which this copies
    // out.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(publicKey.data()),
                                 bytesOf(secretKey));
    return publicKey;
}
} // namespace ReleaseSignature
