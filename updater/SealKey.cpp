/*
 * Turns a PEM public key into its raw 32 bytes and checks Ed25519 signatures with them. Only the
 * raw bytes are kept; each verification builds its own OpenSSL key and context, and owning
 * pointers free them on every way out. A malformed key throws when it is loaded, while a failed
 * verification is simply false.
 */
#include "updater/SealKey.h"

#include "Core/Extensions/ZaveloError.h"

#include <QCryptographicHash>

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct SealKeyPkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct SealKeyBioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct SealKeyMdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

SealKey SealKey::fromPublicPem(const QByteArray &pem)
{
    // The BIO reads the caller's bytes in place without copying them, so pem has to outlive it.
    std::unique_ptr<BIO, SealKeyBioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    std::unique_ptr<EVP_PKEY, SealKeyPkeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // Valid PEM may still hold another kind of key, such as RSA.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw ZaveloError(QStringLiteral("更新公钥无效"));
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    // length goes in as the buffer size and comes back as the bytes written.
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length) != 1
        || length != 32)
        throw ZaveloError(QStringLiteral("更新公钥无效"));
    return SealKey(raw);
}

QString SealKey::keyId() const
{
    return QString::fromLatin1(QCryptographicHash::hash(m_raw, QCryptographicHash::Sha256).toHex());
}

bool SealKey::verify(const QByteArray &data, const QByteArray &signature) const
{
    std::unique_ptr<EVP_PKEY, SealKeyPkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(m_raw.constData()), size_t(m_raw.size())));
    std::unique_ptr<EVP_MD_CTX, SealKeyMdCtxFree> ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; OpenSSL refuses one here.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; 0 and negative error codes both become false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
        == 1;
}
