/*
 * Checks a folder against its seal list and the list against a signing key. The two parts depend
 * on each other: validate() shows only that the folder matches the list it carries, and
 * validatePublisher() shows only that the key signed this list.
 */
#include "updater/BundleVerification.h"

#include "updater/BundleIdentity.h"
#include "updater/BundleSeal.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdateFileReader.h"
#include "updater/UpdateJsonKit.h"

#include <QJsonObject>
#include <QMap>

namespace {

// Upper bound handed to the reader for the seal list; both checks use the same one.
constexpr qint64 BundleVerificationListCap = 32 * 1024 * 1024;

[[noreturn]] void BundleVerificationMismatch(const QString &path)
{
    throw UpdateInstaller::Failure(QStringLiteral("应用签名校验失败，已停止安装，请重新构建更新包\n") + path);
}

} // namespace

namespace UpdateInstaller {

void validate(const QString &bundlePath, const UpdateManifest &manifest)
{
    validateIdentity(bundlePath, manifest);
    QList<BundleSeal::Entry> listed;
    try {
        listed = BundleSeal::entriesOf(
            UpdateFileReader::read(bundlePath + QLatin1Char('/') + BundleSeal::listPath, BundleVerificationListCap));
    } catch (const std::exception &) {
        // A missing, oversized or malformed list counts as a mismatch of the list file itself.
        BundleVerificationMismatch(BundleSeal::listPath);
    }
    const QList<BundleSeal::Entry> found = BundleSeal::survey(bundlePath);
    QMap<QString, BundleSeal::Entry> expected;
    for (const BundleSeal::Entry &entry : listed)
        expected.insert(entry.path, entry);
    QMap<QString, BundleSeal::Entry> actual;
    for (const BundleSeal::Entry &entry : found)
        actual.insert(entry.path, entry);
    // The union of both sides catches missing and added paths alike. With "a", "b" listed and "b",
    // "c" found, the order is "a", "b", "c", and "a" is reported first as missing.
    QStringList paths = expected.keys() + actual.keys();
    paths.sort();
    paths.removeDuplicates();
    for (const QString &path : paths) {
        const auto listedEntry = expected.constFind(path);
        const auto foundEntry = actual.constFind(path);
        // The two end() tests come first because the dereferences after them need valid iterators.
        if (listedEntry == expected.cend() || foundEntry == actual.cend() || *listedEntry != *foundEntry
            || foundEntry->kind == BundleSeal::Kind::other)
            BundleVerificationMismatch(path);
    }
}

void validatePublisher(const QString &bundlePath, const std::optional<SealKey> &trustedKey)
{
    QByteArray list;
    QJsonObject seal;
    try {
        list = UpdateFileReader::read(bundlePath + QLatin1Char('/') + BundleSeal::listPath, BundleVerificationListCap);
        seal = UpdateJsonKit::decodeObject(list);
    } catch (const std::exception &) {
        throw Failure(QStringLiteral("无法读取应用签名"));
    }
    const QJsonValue keyId = seal.value(QStringLiteral("keyId"));
    if (!keyId.isString() || keyId.toString().isEmpty() || !trustedKey)
        throw Failure(QStringLiteral("本地更新需要使用现有开发者证书签名"));
    // The id is still unverified text from the folder. It only selects a clearer message for a
    // different key; acceptance rests on verify() below.
    if (keyId.toString() != trustedKey->keyId())
        throw Failure(QStringLiteral("更新包签名与当前 Zavelo 不一致"));
    QByteArray signature;
    try {
        signature = UpdateFileReader::read(bundlePath + QLatin1Char('/') + BundleSeal::signaturePath, 4096);
    } catch (const std::exception &) {
        throw Failure(QStringLiteral("更新包未通过开发者签名验证"));
    }
    // Verifies the same bytes the key id was parsed from, without reading the file a second time.
    if (!trustedKey->verify(list, signature))
        throw Failure(QStringLiteral("更新包未通过开发者签名验证"));
}

} // namespace UpdateInstaller
