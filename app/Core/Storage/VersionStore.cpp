#include "Core/Storage/VersionStore.h"

#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

using WriteError = DataWriteCoordinator::WriteError;

const QString byIdFolderName = QStringLiteral("by-id");
const QString attachmentsFolderName = QStringLiteral("attachments");

// The moment of saving a version file name starts with: the decimal seconds before the
// first "_". Nothing when the name does not start with a finite decimal number.
std::optional<double> versionSeconds(const QString &fileName)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = PathKit::deletingPathExtension(fileName).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || !decimal.match(pieces.first()).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double seconds = pieces.first().toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

// Seconds since 1970 as the shortest decimal text that reads back to the same double;
// a whole number keeps ".0" ("1709602212.0", "1709602212.25").
QString secondsText(const QDateTime &moment)
{
    const double seconds = double(moment.toMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QStringList entryNamesOrNone(const RootFiles &files, const QString &dir)
{
    try {
        return files.entryNames(dir, true);
    } catch (const std::exception &) {
        return {};
    }
}

struct Candidate {
    QString path;
    double seconds;
};

// The version files among the names of one folder: Markdown files whose name starts
// with the moment of saving.
QList<Candidate> versionFiles(const QString &dir, const QStringList &names)
{
    QList<Candidate> candidates;
    for (const QString &name : names) {
        if (PathKit::pathExtension(name) != QLatin1String("md"))
            continue;
        if (const std::optional<double> seconds = versionSeconds(name))
            candidates.append({dir + QLatin1Char('/') + name, *seconds});
    }
    return candidates;
}

// Newest first; equal times keep their given order.
void sortNewestFirst(QList<Candidate> &candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.seconds > b.seconds; });
}

// The folders one save makes on the way to its files. Should the save fail, those it
// left empty go again: a version that was not kept leaves no trace in ".versions".
class MadeVersionFolders {
public:
    explicit MadeVersionFolders(const RootFiles &files) : m_files(files) {}

    void make(const QString &dir)
    {
        QStringList missing;
        for (QString folder = dir; !FileKit::exists(folder); folder = QFileInfo(folder).path())
            missing.prepend(folder);
        m_files.makePath(dir);
        m_made += missing;
    }

    // Deepest first, so that a parent emptied by its child's removal goes too.
    void removeEmpty() const noexcept
    {
        for (auto folder = m_made.crbegin(); folder != m_made.crend(); ++folder) {
            try {
                if (m_files.entryNames(*folder, true).isEmpty())
                    m_files.removeRecursively(*folder);
            } catch (const std::exception &) {
                return; // what holds something keeps its parents too
            }
        }
    }

private:
    const RootFiles &m_files;
    QStringList m_made;
};

} // namespace

VersionStore::VersionStore(DiskPaths paths, MemoStore memoStore, int maxVersions, StorageClock clock)
    : m_paths(std::move(paths))
    , m_memoStore(std::move(memoStore))
    , m_maxVersions(maxVersions)
    , m_clock(std::move(clock))
{
}

QString VersionStore::byIdDirectory() const
{
    return m_paths.versionsDir() + QLatin1Char('/') + byIdFolderName;
}

QString VersionStore::identityDirectory(const QString &memoId) const
{
    return byIdDirectory() + QLatin1Char('/') + QString::fromLatin1(memoId.toUtf8().toHex());
}

void VersionStore::saveIfNeeded(const QDate &day, int seqNumber, const Memo &newMemo) const
{
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        const std::optional<Memo> stored = m_memoStore.read(day, seqNumber);
        if (!stored || *stored == newMemo)
            return;
        if (!stored->memoId || stored->memoId->isEmpty())
            return; // without an identity there is nowhere to file the version
        if (newMemo.memoId != stored->memoId)
            throw WriteError::identityChanged();

        const RootFiles files(m_paths.rootPath());
        MadeVersionFolders made(files);
        try {
            const QString folder = identityDirectory(*stored->memoId);
            made.make(folder);

            // Attachments the new state drops are kept beside the versions, once, so that a
            // restore can bring them back.
            const QString copies = folder + QLatin1Char('/') + attachmentsFolderName;
            for (const QString &name : stored->attachments()) {
                if (newMemo.attachments().contains(name) || !isSafeFilename(name))
                    continue;
                const QString source = m_paths.attachmentDir(day) + QLatin1Char('/') + name;
                const QString target = copies + QLatin1Char('/') + name;
                if (!FileKit::isRegularFile(source) || FileKit::exists(target))
                    continue;
                made.make(copies);
                files.copyNoReplace(source, target);
            }

            const QString fileName =
                secondsText(m_clock()) + QLatin1Char('_') + TextKit::newUuidText() + QStringLiteral(".md");
            files.writeAtomically(folder + QLatin1Char('/') + fileName, MemoStore::markdownDocument(*stored).toUtf8());

            // Pruned by the moment in the name read as a number: as text, "…00.1_" would sort
            // above "…00.15_" and versions saved within one second would fall in the wrong
            // order. Files whose name carries no moment are not versions and stay.
            QList<Candidate> versions = versionFiles(folder, files.entryNames(folder, true));
            std::sort(versions.begin(), versions.end(), [](const Candidate &a, const Candidate &b) {
                return a.seconds != b.seconds ? a.seconds > b.seconds : a.path > b.path;
            });
            for (qsizetype i = m_maxVersions; i < versions.size(); ++i)
                files.removeFile(versions.at(i).path);
        } catch (...) {
            made.removeEmpty();
            throw;
        }
    });
}

QList<VersionEntry> VersionStore::listVersions(const QDate &day, int seqNumber,
                                               const std::optional<QString> &memoId) const
{
    return DataWriteCoordinator::shared(m_paths.rootPath()).exclusive([&]() -> QList<VersionEntry> {
        const std::optional<QString> identity = resolvedIdentity(day, seqNumber, memoId);
        if (!identity)
            return {};

        const RootFiles files(m_paths.rootPath());
        const auto versionsIn = [&files](const QString &dir) { return versionFiles(dir, entryNamesOrNone(files, dir)); };
        QList<Candidate> candidates = versionsIn(identityDirectory(*identity));
        for (const QString &name : entryNamesOrNone(files, m_paths.versionsDir())) {
            if (name != byIdFolderName)
                candidates += versionsIn(m_paths.versionsDir() + QLatin1Char('/') + name);
        }
        sortNewestFirst(candidates);

        const QString prefix = m_paths.versionsDir() + QLatin1Char('/');
        QList<VersionEntry> entries;
        for (const Candidate &candidate : candidates) {
            try {
                const QString text = files.readUtf8(candidate.path, ReadLimits::memoText);
                const MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(text);
                if (parsed.frontmatter.memoId != identity)
                    continue;
                VersionEntry entry;
                entry.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(candidate.seconds * 1000.0)));
                entry.memo = Memo::fromFrontmatter(parsed.frontmatter, parsed.body, seqNumber);
                entry.filename = candidate.path.mid(prefix.size());
                entries.append(std::move(entry));
            } catch (const std::exception &) {
                // Unreadable or unparsable files are not listed.
            }
        }
        return entries;
    });
}

std::optional<QString> VersionStore::resolvedIdentity(const QDate &day, int seqNumber,
                                                      const std::optional<QString> &memoId) const
{
    std::optional<QString> identity = memoId;
    if (!identity) {
        try {
            if (const std::optional<Memo> stored = m_memoStore.read(day, seqNumber))
                identity = stored->memoId;
        } catch (const std::exception &) {
            // An unreadable memo has no identity to go by.
        }
    }
    if (identity && identity->isEmpty())
        return std::nullopt;
    return identity;
}

void VersionStore::restore(const QDate &day, int seqNumber, const VersionEntry &version,
                           const std::optional<Memo> &expected) const
{
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        // The file must be one of this memo's: directly in its identity folder, or directly
        // in a folder of the older layout. Nothing else under (or beyond) ".versions".
        const QString relative = QDir::cleanPath(version.filename);
        const QStringList parts = relative.split(QLatin1Char('/'));
        const bool inIdentityFolder = version.memo.memoId && !version.memo.memoId->isEmpty() && parts.size() == 3
            && parts.at(0) == byIdFolderName
            && parts.at(1) == PathKit::lastPathComponent(identityDirectory(*version.memo.memoId));
        const bool inOlderFolder = parts.size() == 2 && parts.at(0) != byIdFolderName;
        const bool safeParts = std::all_of(parts.begin(), parts.end(), [](const QString &part) { return isSafeFilename(part); });
        if (!safeParts || !(inIdentityFolder || inOlderFolder))
            throw WriteError::identityChanged();

        const RootFiles files(m_paths.rootPath());
        QString text;
        MemoFrontmatterParser::ParsedMemo parsed;
        try {
            text = files.readUtf8(m_paths.versionsDir() + QLatin1Char('/') + relative, ReadLimits::memoText);
            parsed = MemoFrontmatterParser::parse(text);
        } catch (const std::exception &) {
            throw WriteError::identityChanged();
        }
        const std::optional<QString> &headerId = parsed.frontmatter.memoId;
        if (!headerId || !version.memo.memoId || *headerId != *version.memo.memoId)
            throw WriteError::identityChanged();

        Memo restored = Memo::fromFrontmatter(parsed.frontmatter, parsed.body, seqNumber);
        DayStore dayStore(m_paths, m_clock);
        dayStore.validateUpdate(restored, day, expected);
        // Before the attachments are copied in: the memo's write would refuse such a day too.
        MemoStore::requireChangeableDay(m_paths, day);

        if (const std::optional<Memo> stored = m_memoStore.read(day, seqNumber); stored && !restored.sourceId())
            restored.setSourceId(stored->sourceId());

        const QString copies = identityDirectory(*headerId) + QLatin1Char('/') + attachmentsFolderName;
        for (const QString &name : restored.attachments()) {
            const QString target = m_paths.attachmentDir(day) + QLatin1Char('/') + name;
            if (!isSafeFilename(name) || FileKit::exists(target))
                continue;
            const QString source = copies + QLatin1Char('/') + name;
            if (!FileKit::isRegularFile(source))
                throw FileError(FileError::Kind::noSuchFile,
                                QStringLiteral("此历史版本的附件已缺失，未替换当前笔记：") + name, ENOENT);
            files.makePath(m_paths.attachmentDir(day));
            files.copyNoReplace(source, target);
        }

        dayStore.commitMemo(restored, day, expected);
    });
}

void VersionStore::deleteAllVersions(const QDate &day, int seqNumber, const std::optional<QString> &memoId) const
{
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        const std::optional<QString> identity = resolvedIdentity(day, seqNumber, memoId);
        if (!identity)
            return;
        const RootFiles files(m_paths.rootPath());
        for (const VersionEntry &entry : listVersions(day, seqNumber, identity))
            files.removeFile(m_paths.versionsDir() + QLatin1Char('/') + entry.filename);
        files.removeRecursively(identityDirectory(*identity));
    });
}
