/*
 * Makes Ed25519 key pairs, derives public keys and signs data, with keys going in and out as PEM
 * text. Signing and deriving both parse the private key afresh on each call, and nothing is kept
 * between calls. Both PEM outputs go through one helper that writes into a memory BIO and copies
 * the text out. Any OpenSSL failure ends in the same exception.
 */
#include "updater/SealSigner.h"

#include "Core/Extensions/ZaveloError.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct SealSignerPkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct SealSignerBioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct SealSignerCtxFree {
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct SealSignerMdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using SealSignerKey = std::unique_ptr<EVP_PKEY, SealSignerPkeyFree>;

[[noreturn]] void SealSignerFail()
{
    throw ZaveloError(QStringLiteral("签名密钥无效"));
}

SealSignerKey SealSignerReadPrivate(const QByteArray &pem)
{
    std::unique_ptr<BIO, SealSignerBioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    SealSignerKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A private key of another type parses well too, so the type is checked before use.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        SealSignerFail();
    return key;
}

// The callback writes one key to the BIO and must return 1 on success, as OpenSSL's PEM writers
// do.
template <typename Write>
QByteArray SealSignerPem(Write write)
{
    std::unique_ptr<BIO, SealSignerBioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        SealSignerFail();
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // data points into memory the BIO owns, so the bytes are copied before the BIO is freed on
    // return.
    return QByteArray(data, int(length));
}

} // namespace

namespace SealSigner {

QByteArray generatePrivatePem()
{
    std::unique_ptr<EVP_PKEY_CTX, SealSignerCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY *raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        SealSignerFail();
    // Keygen hands over a key the caller must free; from here the smart pointer owns it.
    SealSignerKey key(raw);
    return SealSignerPem([&](BIO *bio) {
        // With no cipher and no passphrase the private key is written unencrypted.
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

QByteArray publicPemOf(const QByteArray &privatePem)
{
    const SealSignerKey key = SealSignerReadPrivate(privatePem);
    return SealSignerPem([&](BIO *bio) { return PEM_write_bio_PUBKEY(bio, key.get()); });
}

QByteArray sign(const QByteArray &privatePem, const QByteArray &data)
{
    const SealSignerKey key = SealSignerReadPrivate(privatePem);
    std::unique_ptr<EVP_MD_CTX, SealSignerMdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        SealSignerFail();
    size_t length = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // A null output buffer only asks for the size, 64 bytes for Ed25519; the second call signs.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, bytes, size_t(data.size())) != 1)
        SealSignerFail();
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, bytes,
                       size_t(data.size()))
        != 1)
        SealSignerFail();
    // The second call sets length to the bytes really written, so the array is cut to that.
    signature.resize(qsizetype(length));
    return signature;
}

} // namespace SealSigner
