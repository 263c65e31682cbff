#include "Core/Storage/Backup/InterruptedRestore.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/BackupRestorer.h"
#include "Core/Storage/FileError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString backupsName = QStringLiteral(".backups");
// As many links as the system itself follows on one path.
constexpr int maxLinks = 40;

// Where the root lies, links resolved, as the restore resolves it before it moves the root.
// A root that is a link no longer leads anywhere when a swap was cut between its moves: it
// is followed to the place it names.
QString placeOf(const QString &dataRoot)
{
    QString path = QDir::cleanPath(QDir(dataRoot).absolutePath());
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    for (int hops = 0; hops < maxLinks && QFileInfo(path).isSymLink(); ++hops)
        path = QFileInfo(path).symLinkTarget();
    const QFileInfo place(path);
    const QString parent = QFileInfo(place.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? path : QDir(parent).filePath(place.fileName());
}

// The UUID in the name of a folder a restore makes with `prefix`; nothing for another name.
std::optional<QString> restoreIdOf(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QString id = name.mid(prefix.size());
    if (!TextKit::isUuidText(id))
        return std::nullopt;
    return id;
}

QString currentErrorText()
{
    return ZaveloError::describe(std::current_exception());
}

} // namespace

InterruptedRestore::Running::Running()
    : ZaveloError(QStringLiteral("另一个 Zavelo 正在从备份恢复这个数据文件夹。请等恢复完成后再打开 Zavelo。"))
{
}

std::optional<QString> InterruptedRestore::settle(const QString &dataRoot)
{
    const QFileInfo place(placeOf(dataRoot));
    try {
        InterruptedRestore restore(
            OpenFolder::open(place.absolutePath(), FileError::Kind::readFailed, place.absolutePath()),
            place.fileName());
        restore.holdRestores();
        restore.run();
        if (restore.m_told.isEmpty())
            return std::nullopt;
        return restore.m_told.join(QLatin1Char('\n'));
    } catch (const Running &) {
        throw;
    } catch (const std::exception &error) {
        // Nothing beside the root can be listed: nothing of a restore is found either.
        qCWarning(Logger::storage).noquote()
            << Logger::withPrivate(u"无法查看数据目录旁中断的恢复：%1", QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

InterruptedRestore::InterruptedRestore(OpenFolder parent, QString rootName)
    : m_parent(std::move(parent)), m_rootName(std::move(rootName))
{
}

void InterruptedRestore::holdRestores()
{
    look();
    // What another start settled while this one took a lock is seen settled.
    while (takeNewLocks())
        look();
}

bool InterruptedRestore::takeNewLocks()
{
    bool took = false;
    for (auto entry = m_found.cbegin(); entry != m_found.cend(); ++entry) {
        const bool isLockFile =
            entry.value() == FileKit::EntryKind::file && entry.key().endsWith(BackupRestorer::lockSuffix);
        const QString stagingName = isLockFile ? entry.key().chopped(BackupRestorer::lockSuffix.size()) : entry.key();
        const QString lockName = stagingName + BackupRestorer::lockSuffix;
        // A staging folder beside a missing root may be acted on: one without its lock gets one.
        const bool making =
            !isLockFile && m_rootMissing && entry.value() == FileKit::EntryKind::folder && !m_found.contains(lockName);
        if ((!isLockFile && !making) || !restoreIdOf(stagingName, BackupRestorer::stagingPrefix)
            || m_locks.contains(stagingName))
            continue;
        std::optional<FileLock> lock;
        try {
            lock = making ? FileLock::tryTake(m_parent, lockName) : FileLock::tryTakeExisting(m_parent, lockName);
        } catch (const std::exception &) {
            continue; // no lock file can stand there: not ours to act on
        }
        if (lock) {
            m_locks.emplace(stagingName, std::move(*lock));
            took = true;
        } else if (making || m_parent.exists(lockName)) {
            qCInfo(Logger::storage).noquote()
                << Logger::withPrivate(u"另一个进程正在恢复，未动它的目录：%1", stagingName);
            throw Running();
        }
        // Gone: its last holder settled it.
    }
    return took;
}

void InterruptedRestore::look()
{
    m_found.clear();
    for (const FileKit::FolderEntry &entry : m_parent.entries(true))
        m_found.insert(entry.name, entry.kind);
    m_rootMissing = !m_found.contains(m_rootName);
}

void InterruptedRestore::run()
{
    // In a fixed order: a root put back by one restore's rescue folder is not another's.
    QStringList names = m_found.keys();
    names.sort();
    bool rootPutBack = false;
    for (const QString &name : std::as_const(names)) {
        const std::optional<QString> id = restoreIdOf(name, BackupRestorer::rescuePrefix);
        if (!id || !isFolder(name))
            continue;
        const QString stagingName = BackupRestorer::stagingPrefix + *id;
        if (m_rootMissing) {
            if (!rootPutBack && isFolder(stagingName)) {
                putRescueBack(*id);
                rootPutBack = m_parent.exists(m_rootName);
            }
        } else if (isKind(stagingName + BackupRestorer::lockSuffix, FileKit::EntryKind::file)
                   && (!m_found.contains(stagingName) || isFolder(stagingName))) {
            finish(*id);
        }
    }
    if (!m_rootMissing || rootPutBack)
        return;
    // The start makes an empty root: what may hold the journal stays, and the user is told where.
    // A rescue folder beside its staging folder was to go back, and a failure said so.
    for (const QString &name : std::as_const(names)) {
        if (!isFolder(name))
            continue;
        if (const std::optional<QString> id = restoreIdOf(name, BackupRestorer::rescuePrefix)) {
            if (!isFolder(BackupRestorer::stagingPrefix + *id))
                keepRescue(name);
        } else if (const std::optional<QString> stagingId = restoreIdOf(name, BackupRestorer::stagingPrefix)) {
            // Only a rescue folder goes back as the root: whatever else stands at its name
            // leaves the staging folder the one place the journal may be.
            if (!isFolder(BackupRestorer::rescuePrefix + *stagingId))
                keepStaging(name);
        }
    }
    if (!m_keptBesideNewRoot.isEmpty())
        m_told.append(QStringLiteral("没有找到数据目录，已新建一个空的。") + m_keptBesideNewRoot.join(QString()));
}

void InterruptedRestore::putRescueBack(const QString &id)
{
    const QString rescueName = BackupRestorer::rescuePrefix + id;
    // Held until the rescue folder is back; the staging folder keeps the lock file for the
    // removal of leftovers, which takes the folder once the root is back.
    if (!heldLock(BackupRestorer::stagingPrefix + id))
        return;
    try {
        if (!m_parent.moveIfFree(rescueName, m_parent, m_rootName))
            return; // a root made meanwhile, by another start: its own
        qCInfo(Logger::storage).noquote()
            << Logger::withPrivate(u"恢复在两次移动之间中断，已把恢复前的数据放回：%1", m_parent.pathOf(m_rootName));
        m_told.append(
            QStringLiteral("上次从备份恢复时 Zavelo 被关闭，恢复没有完成。恢复前的数据已放回原处，可以照常使用。"));
    } catch (const std::exception &) {
        const QString reason = currentErrorText();
        qCCritical(Logger::storage).noquote()
            << Logger::withPrivate(u"恢复在两次移动之间中断，恢复前的数据未能放回：%1", reason);
        m_told.append(QStringLiteral("上次从备份恢复时 Zavelo 被关闭，恢复没有完成，恢复前的数据也未能放回原处：%1。"
                                     "它仍保留在 %2，请勿删除。")
                          .arg(reason, m_parent.pathOf(rescueName)));
    }
}

void InterruptedRestore::finish(const QString &id)
{
    const QString rescueName = BackupRestorer::rescuePrefix + id;
    const QString stagingName = BackupRestorer::stagingPrefix + id;
    const FileLock *lock = heldLock(stagingName);
    const std::optional<OpenFolder> rescue = m_parent.subfolder(rescueName);
    const std::optional<OpenFolder> staging = m_parent.subfolder(stagingName);
    const std::optional<OpenFolder> root = m_parent.subfolder(m_rootName);
    try {
        // A staging folder still holding data never became the root: the cut fell elsewhere.
        if (!lock || !rescue || !root || (staging && !staging->entries(true).isEmpty()))
            return;
    } catch (const std::exception &) {
        return;
    }
    const QString rescuePath = m_parent.pathOf(rescueName);
    if (rescue->subfolder(backupsName)) {
        carryBackupsOver(*rescue, *root, rescuePath);
    } else {
        qCInfo(Logger::storage).noquote() << Logger::withPrivate(u"恢复已完成，进程在告知用户之前结束：%1", rescuePath);
        m_told.append(QStringLiteral("上次从备份恢复已经完成，但在“导入完成”的提示得到确认之前 Zavelo 被关闭："
                                     "备份中的数据已恢复。恢复前的数据保留在 %1。")
                          .arg(rescuePath));
    }
    // The restore ends as its own end would: no staging folder, no lock. Without the lock,
    // the next start says nothing of it.
    try {
        if (staging)
            m_parent.removeRecursively(stagingName);
        lock->removeFrom(m_parent);
    } catch (const std::exception &) {
        qCWarning(Logger::storage).noquote() << Logger::withPrivate(u"无法清除恢复的解压目录：%1", currentErrorText());
    }
}

void InterruptedRestore::carryBackupsOver(const OpenFolder &rescue, const OpenFolder &root, const QString &rescuePath)
{
    const QString opening = QStringLiteral("上次从备份恢复时 Zavelo 在最后一步被关闭，现已完成：备份中的数据已恢复，");
    try {
        // Moved only into a root without a backups folder of its own: two are never merged.
        const bool moved = rescue.moveIfFree(backupsName, root, backupsName);
        qCInfo(Logger::storage).noquote() << Logger::withPrivate(u"已完成中断的恢复：%1", rescuePath);
        m_told.append(opening
                      + (moved ? QStringLiteral("原有的备份归档已移回。恢复前的数据保留在 %1。")
                               : QStringLiteral("原有的备份归档与恢复前的数据一起保留在 %1。"))
                            .arg(rescuePath));
    } catch (const std::exception &) {
        const QString reason = currentErrorText();
        qCCritical(Logger::storage).noquote() << Logger::withPrivate(u"无法移回中断的恢复留下的备份归档：%1", reason);
        m_told.append(
            opening
            + QStringLiteral("原有的备份归档未能移回：%1。它们与恢复前的数据一起保留在 %2。").arg(reason, rescuePath));
    }
}

void InterruptedRestore::keepStaging(const QString &stagingName)
{
    // One cut before its unpacking ended holds no journal: the removal of leftovers takes it.
    if (BackupRestorer::holdsArchiveCopy(m_parent, stagingName))
        return;
    const FileLock *lock = heldLock(stagingName);
    if (!lock)
        return;
    lock->removeFrom(m_parent);
    qCWarning(Logger::storage).noquote() << Logger::withPrivate(u"数据目录不存在，保留旁边的恢复解压目录：%1",
                                                                m_parent.pathOf(stagingName));
    m_keptBesideNewRoot.append(
        QStringLiteral("%1 存有一次未完成的恢复解压出的备份数据，已原样保留。").arg(m_parent.pathOf(stagingName)));
}

void InterruptedRestore::keepRescue(const QString &rescueName)
{
    qCWarning(Logger::storage).noquote() << Logger::withPrivate(u"数据目录不存在，保留旁边恢复之前的数据：%1",
                                                                m_parent.pathOf(rescueName));
    m_keptBesideNewRoot.append(
        QStringLiteral("%1 存有一次从备份恢复之前的数据，已原样保留。").arg(m_parent.pathOf(rescueName)));
}

bool InterruptedRestore::isKind(const QString &name, FileKit::EntryKind kind) const
{
    const auto found = m_found.constFind(name);
    return found != m_found.cend() && *found == kind;
}

bool InterruptedRestore::isFolder(const QString &name) const
{
    return isKind(name, FileKit::EntryKind::folder);
}

const FileLock *InterruptedRestore::heldLock(const QString &stagingName) const
{
    const auto held = m_locks.find(stagingName);
    return held == m_locks.cend() ? nullptr : &held->second;
}
