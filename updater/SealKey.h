#pragma once

#include <QByteArray>
#include <QString>

// An Ed25519 public key that update seals are checked against. The trusted one is built
// into the installer, never read from a package.
class SealKey {
public:
    // Throws ZaveloError when the text is not a PEM Ed25519 public key.
    static SealKey fromPublicPem(const QByteArray &pem);

    // SHA-256 of the raw 32-byte key, lower-case hexadecimal: the "keyId" a seal names.
    QString keyId() const;
    bool verify(const QByteArray &data, const QByteArray &signature) const;

private:
    explicit SealKey(QByteArray raw) : m_raw(std::move(raw)) {}
    QByteArray m_raw;
};
