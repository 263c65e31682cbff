/*
 * Turns an application folder into a sorted list of entries, writes that list as JSON and signs
 * it. survey() walks the disk and entriesOf() parses a stored list; both give the same Entry
 * values in the same order, so a checker can compare them directly. seal() joins the steps:
 * survey, describe, write the list, then sign the very bytes written.
 */
#include "updater/BundleSeal.h"

#include "Core/Models/JsonDecoder.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "updater/SealKey.h"
#include "updater/SealSigner.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdateJsonKit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Recursive walk that carries paths relative to root, with "/" between parts and none in front, so
// the list does not depend on where the folder lies.
void BundleSealWalk(const QString &root, const QString &relative, QList<BundleSeal::Entry> &entries)
{
    const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    const QStringList names = FileKit::entryNames(folder, true);
    for (const QString &name : names) {
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        // The seal files cannot describe themselves: the list would need its own digest and the
        // signature is made from the list. Leaving them out also lets a sealed folder be surveyed
        // or sealed again with the same entries.
        if (path == BundleSeal::listPath || path == BundleSeal::signaturePath)
            continue;
        const QString full = root + QLatin1Char('/') + path;
        struct stat info {};
        // lstat looks at a link itself, so a link to a folder is not walked into and lands in the
        // last branch.
        if (::lstat(QFile::encodeName(full).constData(), &info) != 0)
            FileError::throwFromErrno(FileError::Kind::readFailed, full);
        BundleSeal::Entry entry;
        entry.path = path;
        if (S_ISDIR(info.st_mode)) {
            entry.kind = BundleSeal::Kind::folder;
            entries.append(entry);
            BundleSealWalk(root, path, entries);
        } else if (S_ISREG(info.st_mode)) {
            entry.kind = BundleSeal::Kind::file;
            entry.sha256 = UpdateInstaller::digest(full);
            // Only the owner's execute bit counts; other permission bits are not recorded, so a
            // change in them does not alter the entry.
            entry.executable = (info.st_mode & S_IXUSR) != 0;
            entries.append(entry);
        } else {
            // Recorded with the default kind "other" instead of being skipped, so that a
            // comparison with the seal list can notice it.
            entries.append(entry); // a link, FIFO or device: never part of a sealed folder
        }
    }
}

} // namespace

QList<BundleSeal::Entry> BundleSeal::survey(const QString &bundlePath)
{
    QList<Entry> entries;
    BundleSealWalk(bundlePath, QString(), entries);
    // The order of names from the disk must not influence the signed bytes, hence one sort over
    // the full paths after the walk.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return entries;
}

QByteArray BundleSeal::describe(const QList<Entry> &entries, const QString &keyId)
{
    QJsonArray list;
    for (const Entry &entry : entries) {
        QJsonObject item{{QStringLiteral("path"), entry.path}};
        if (entry.kind == Kind::folder) {
            // A folder carries no digest or executable flag; entriesOf() leaves those fields at
            // their defaults, just as the walk does, so the two compare equal.
            item.insert(QStringLiteral("kind"), QStringLiteral("folder"));
        } else {
            item.insert(QStringLiteral("kind"), QStringLiteral("file"));
            item.insert(QStringLiteral("sha256"), entry.sha256);
            item.insert(QStringLiteral("executable"), entry.executable);
        }
        list.append(item);
    }
    return UpdateJsonKit::encode(QJsonObject{{QStringLiteral("keyId"), keyId}, {QStringLiteral("entries"), list}});
}

QList<BundleSeal::Entry> BundleSeal::entriesOf(const QByteArray &list)
{
    const JsonDecoder decoder(UpdateJsonKit::decodeObject(list));
    QList<Entry> entries;
    for (const JsonDecoder &item : decoder.objectList(QStringLiteral("entries"))) {
        Entry entry;
        entry.path = item.text(QStringLiteral("path"));
        const QString kind = item.text(QStringLiteral("kind"));
        if (kind == QLatin1String("folder")) {
            entry.kind = Kind::folder;
        } else if (kind == QLatin1String("file")) {
            entry.kind = Kind::file;
            // Entries are compared as exact text, so the letter case of the hex digits is folded
            // first.
            entry.sha256 = item.text(QStringLiteral("sha256")).toLower();
            entry.executable = item.boolean(QStringLiteral("executable"));
        } else {
            // An unknown kind is an error, not an entry to ignore; "other" is refused here too.
            throw DecodingError::invalidValue(item.path() + QStringLiteral(".kind"), kind);
        }
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return entries;
}

void BundleSeal::seal(const QString &bundlePath, const QByteArray &privatePem)
{
    // The key id is derived from the private key's public half, so the id in the list belongs to
    // the key that signs it.
    const SealKey key = SealKey::fromPublicPem(SealSigner::publicPemOf(privatePem));
    const QByteArray list = describe(survey(bundlePath), key.keyId());
    FileKit::makePath(bundlePath + QStringLiteral("/share/zavelo"));
    FileKit::writeAtomically(bundlePath + QLatin1Char('/') + listPath, list);
    // Signs the bytes in memory that were just written. Encoding the list anew could change them
    // and break the signature.
    FileKit::writeAtomically(bundlePath + QLatin1Char('/') + signaturePath, SealSigner::sign(privatePem, list));
}
