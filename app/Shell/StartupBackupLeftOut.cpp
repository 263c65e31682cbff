/*
 * Collects digests of left-out entries through add(), then take() compares them with the
 * remembered list and replaces it. The mutex guards only the gathered state; hashing and settings
 * access happen outside it.
 */
#include "Shell/StartupBackupLeftOut.h"

#include "Core/Extensions/UserDefaults.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
// An entry as remembered: a digest of its path and reason, so the user defaults name none of
// the journal's files.
QString rememberedText(const BackupLeftOut &entry)
{
    // The reason is part of the digest, so the same path left out for another reason counts as
    // new.
    const QByteArray named = (entry.path + QLatin1Char('\t') + BackupLeftOut::reasonText(entry.reason)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(named, QCryptographicHash::Sha256).toHex().left(24));
}
} // namespace

void StartupBackupLeftOut::add(const QList<BackupLeftOut> &leftOut)
{
    QStringList entries;
    for (const BackupLeftOut &entry : leftOut)
        entries.append(rememberedText(entry));
    const std::lock_guard lock(m_lock);
    // Set even for an empty list, since take() must tell a backup that left out nothing from no
    // backup at all.
    m_backedUp = true;
    m_entries += entries;
}

qsizetype StartupBackupLeftOut::take()
{
    bool backedUp = false;
    QStringList entries;
    {
        const std::lock_guard lock(m_lock);
        backedUp = std::exchange(m_backedUp, false);
        entries = std::exchange(m_entries, {});
    }
    if (!backedUp)
        return 0;
    // Two backups of one start may leave out the same entry.
    entries.removeDuplicates();
    // A fixed order lets the list comparison below skip a needless write.
    entries.sort();
    const std::unique_ptr<QSettings> defaults = UserDefaults::standard();
    const QStringList remembered = UserDefaults::stringList(*defaults, rememberedKey);
    const QSet<QString> known(remembered.cbegin(), remembered.cend());
    const bool anyNew = std::any_of(entries.cbegin(), entries.cend(),
                                    [&known](const QString &entry) { return !known.contains(entry); });
    if (entries.isEmpty())
        defaults->remove(rememberedKey);
    else if (entries != remembered)
        defaults->setValue(rememberedKey, entries);
    // With a and b remembered, gathering a and c returns 2, the full count; gathering only a
    // returns 0.
    return anyNew ? entries.size() : 0;
}
