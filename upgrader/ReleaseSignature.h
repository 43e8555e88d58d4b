#pragma once

#include <QByteArray>

// A release file is the main program's ELF executable followed by a signature block: the
// Ed25519 signature of the executable bytes (64 bytes) and the magic trailer "ZLVSIG01".
// Keys travel as hex text: a public key of 64 digits, a secret key of 128.
namespace ReleaseSignature {
inline constexpr char Magic[] = "ZLVSIG01";
inline constexpr int MagicSize = 8;
inline constexpr int SignatureSize = 64;
inline constexpr int BlockSize = SignatureSize + MagicSize;
inline constexpr int PublicKeySize = 32;
inline constexpr int SecretKeySize = 64;

// True when the bytes begin with the ELF magic.
bool isElf(const QByteArray &bytes);

// The executable part of `release` when its block is present, its signature verifies
// against `publicKeyHex` and the signed bytes are an ELF executable. Anything else
// (an empty or malformed key included) throws PlatformError.
QByteArray verifiedExecutable(const QByteArray &release, const QByteArray &publicKeyHex);

// The release file for `executable`, signed with the raw 64-byte secret key.
QByteArray sign(const QByteArray &executable, const QByteArray &secretKey);

// A fresh key pair: raw secret key (64 bytes) and raw public key (32 bytes).
struct KeyPair {
    QByteArray secretKey;
    QByteArray publicKey;
};
KeyPair generateKeyPair();
// The public key that belongs to a raw secret key.
QByteArray publicKeyOf(const QByteArray &secretKey);

// Raw bytes from hex text of exactly `size` bytes (blanks at the ends ignored); throws
// PlatformError on anything else.
QByteArray keyFromHex(const QByteArray &hex, int size);
} // namespace ReleaseSignature
