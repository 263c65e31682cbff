/*
 * Turns one-file-per-day diaries into day folders of numbered memos. migrate() first collects the
 * dates by walking the old root, then hands each day to the new root's write coordinator as a
 * separate write, so that a failing day becomes an error text and the rest go on. For one day,
 * migrateDay() checks that there is something to convert, parses the old text, writes a memo per
 * usable section and copies the media last. The memo files themselves mark a day as done: no other
 * record of progress is kept.
 */
#include "Core/Storage/DataMigrator.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/MemoStore.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {
const QString headerFence = QStringLiteral("---");
const QString sectionMarker = QStringLiteral("## ");
const QString tagsPrefix = QStringLiteral("tags:");
const QString moodPrefix = QStringLiteral("mood:");

QString dateText(const QDate &date, SafeDateFormatter &formatter)
{
    return formatter.string(date.startOfDay());
}

bool isFence(const QString &line)
{
    return TextKit::trimSpacesAndTabs(line) == headerFence;
}

// "[a, 'b', "c"]": the items trimmed of spaces and tabs, then of quotes; pieces between two
// adjacent commas are dropped, pieces that trim to nothing are kept. Nothing without the
// brackets.
std::optional<QStringList> bracketedList(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return std::nullopt;
    QStringList items;
    for (const QString &piece : text.mid(1, text.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString item = TextKit::trimSpacesAndTabs(piece);
        const auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
        qsizetype from = 0;
        qsizetype to = item.size();
        // The two loops share their bounds, so a piece made of quotes alone ends with `from` equal
        // to `to` and gives an empty item, not a negative length.
        while (from < to && isQuote(item.at(from)))
            ++from;
        while (to > from && isQuote(item.at(to - 1)))
            --to;
        items.append(item.mid(from, to - from));
    }
    return items;
}

Memo legacyMemo(int seqNumber, const QString &time, const QStringList &tags, std::optional<qint64> mood,
                const QString &body)
{
    Memo memo;
    memo.seqNumber = seqNumber;
    memo.time = time;
    memo.tags = tags;
    memo.mood = mood;
    memo.body = body;
    return memo;
}

// Copies a file, or a folder with everything in it, into the new root's `to`; whatever
// cannot be copied is left out.
void copyEntry(const RootFiles &newRoot, const QString &from, const QString &to)
{
    // Each level of the recursion catches its own errors: a file that fails costs only itself,
    // while a folder that cannot be made or listed loses what is below it.
    try {
        const QFileInfo info(from);
        // QFileInfo::isDir() follows links, so links are ruled out separately; otherwise a link to
        // a parent folder would make the copy recurse without end.
        if (info.isDir() && !info.isSymLink()) {
            newRoot.makePath(to);
            for (const QString &name : FileKit::entryNames(from, true))
                copyEntry(newRoot, from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        } else {
            newRoot.copyNoReplace(from, to);
        }
    } catch (const std::exception &) {
    }
}

// Every dated ".md" file in `dir` and below, hidden entries and linked folders skipped.
// `isCancelled` is asked before each folder: the walk of a large root ends at a quit.
void collectDatedFiles(const QString &dir, QList<QDate> &dates, const std::function<bool()> &isCancelled)
{
    if (isCancelled && isCancelled())
        return;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Every folder ends here, so one that happens to be named like a dated file is searched
        // but not taken for a day.
        if (entry.isDir()) {
            if (!entry.isSymLink())
                collectDatedFiles(entry.filePath(), dates, isCancelled);
            continue;
        }
        if (PathKit::pathExtension(entry.fileName()) != QLatin1String("md"))
            continue;
        if (const std::optional<QDate> date = DateKit::parseDay(PathKit::deletingPathExtension(entry.fileName())))
            dates.append(*date);
    }
}
} // namespace

DataMigrator::MigrateError::MigrateError(int code, const QString &message) : ZaveloError(message), m_code(code) {}

DataMigrator::MigrateError DataMigrator::MigrateError::missingOpeningLine()
{
    return MigrateError(1, QStringLiteral("旧格式日记缺少开头的“---”行（migrate 错误 1）"));
}

DataMigrator::MigrateError DataMigrator::MigrateError::missingClosingLine()
{
    return MigrateError(2, QStringLiteral("旧格式日记的文件头缺少结束的“---”行（migrate 错误 2）"));
}

DataMigrator::DataMigrator(DiskPaths oldPaths, DiskPaths newPaths, StorageClock clock)
    : m_oldPaths(std::move(oldPaths)), m_newPaths(std::move(newPaths)), m_clock(std::move(clock))
{
}

DataMigrator::MigrationResult DataMigrator::migrate(const std::function<bool()> &isCancelled) const
{
    MigrationResult result;
    DataWriteCoordinator &writes = DataWriteCoordinator::shared(m_newPaths.rootPath());
    // A cancelled search gives a partial list, and the check in the loop then ends the run before
    // the next day is begun.
    for (const QDate &date : listOldDates(isCancelled)) {
        if (isCancelled && isCancelled())
            break;
        try {
            const int written = writes.write([&] { return migrateDay(date); });
            // Zero means the day was skipped, so it counts neither as migrated nor as an error.
            if (written > 0) {
                ++result.migratedDays;
                result.migratedMemos += written;
            }
        } catch (...) {
            result.errors.append(QStringLiteral("迁移 %1 失败: %2")
                                     .arg(dateText(date, DateFormatters::isoDate()),
                                          ZaveloError::describe(std::current_exception())));
        }
    }
    return result;
}

DataMigrator::OldDay DataMigrator::parseOldFormat(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // split() gives at least one element even for empty text, so first() is valid and an empty
    // file is reported as lacking its opening line.
    if (!isFence(lines.first()))
        throw MigrateError::missingOpeningLine();
    // The first fence after the opening one closes the header; any later "---" line is ordinary
    // section text.
    const auto closing = std::find_if(lines.begin() + 1, lines.end(), isFence);
    if (closing == lines.end())
        throw MigrateError::missingClosingLine();

    OldDay day;
    for (auto line = lines.begin() + 1; line != closing; ++line) {
        const QString header = TextKit::trimSpacesAndTabs(*line);
        if (header.startsWith(tagsPrefix)) {
            // A value without brackets leaves the tags found so far as they are; a later bracketed
            // line replaces them.
            if (const std::optional<QStringList> tags =
                    bracketedList(TextKit::trimSpacesAndTabs(header.mid(tagsPrefix.size()))))
                day.tags = *tags;
        } else if (header.startsWith(moodPrefix)) {
            day.mood = TextKit::decimalInteger(TextKit::trimSpacesAndTabs(header.mid(moodPrefix.size())));
        }
    }

    QString title;
    QStringList sectionLines;
    // Keeps a section that has a heading text or at least one line, even a blank one. For "---",
    // "---", "", "## A", "x" it records an untitled section with an empty body, then "A" with "x";
    // migrateDay() later passes over the first.
    const auto record = [&] {
        if (!title.isEmpty() || !sectionLines.isEmpty())
            day.sections.append({title, sectionLines.join(QLatin1Char('\n'))});
    };
    for (auto line = closing + 1; line != lines.end(); ++line) {
        // The marker must start the line and include the space, so "### " headings and indented
        // ones stay in the body.
        if (line->startsWith(sectionMarker)) {
            record();
            title = TextKit::trimSpacesAndTabs(line->mid(sectionMarker.size()));
            sectionLines.clear();
        } else {
            sectionLines.append(*line);
        }
    }
    // No heading follows the last section to close it, so it is recorded here.
    record();
    return day;
}

QList<QDate> DataMigrator::listOldDates(const std::function<bool()> &isCancelled) const
{
    QList<QDate> dates;
    collectDatedFiles(m_oldPaths.rootPath(), dates, isCancelled);
    std::sort(dates.begin(), dates.end());
    return dates;
}

int DataMigrator::migrateDay(const QDate &date) const
{
    // The search accepts a dated file in any folder, but only the one at its year and month path
    // is converted; a date found elsewhere ends here.
    if (!FileKit::exists(oldEntryPath(date)))
        return 0;
    const QString dayDir = m_newPaths.dayDir(date);
    // Also covers a date listed twice: the second pass finds the memos written by the first.
    if (dayFolderHoldsMemoFile(dayDir))
        return 0;

    // Nothing is written before the old file has been read and understood.
    const OldDay day =
        parseOldFormat(RootFiles(m_oldPaths.rootPath()).readUtf8(oldEntryPath(date), ReadLimits::memoText));
    RootFiles(m_newPaths.rootPath()).makePath(dayDir);

    const MemoStore memoStore(m_newPaths);
    const QString time = Memo::timeString(m_clock());
    int seqNumber = 1;
    for (const OldDay::Section &section : day.sections) {
        const QString text = TextKit::trimWhitespaceAndNewlines(section.body);
        // The heading serves only where nothing but whitespace follows it: "## Walk" over blank
        // lines becomes the memo "Walk", but with "ran" beneath it the memo is "ran".
        const QString body = text.isEmpty() ? section.title : text;
        // Skipping does not use up a number, so the memos are numbered from 1 without gaps.
        if (body.isEmpty())
            continue;
        memoStore.write(legacyMemo(seqNumber, time, day.tags, day.mood, body), date);
        ++seqNumber;
    }
    // Still 1 means that no section gave a memo. An empty one is written so that the day folder
    // holds a memo file and a repeated run leaves the day alone.
    if (seqNumber == 1) {
        memoStore.write(legacyMemo(seqNumber, time, {}, std::nullopt, QString()), date);
        ++seqNumber;
    }

    // Media problems are swallowed inside, so they cannot turn a day whose memos are written into
    // a failed one.
    copyMedia(date, dayDir);
    // seqNumber is the next free number: after two memos it is 3, and 2 is returned.
    return seqNumber - 1;
}

// The day file and its media folder share one path up to the suffix, so both are derived from
// oldMediaPath().
QString DataMigrator::oldEntryPath(const QDate &date) const
{
    return oldMediaPath(date) + QStringLiteral(".md");
}

QString DataMigrator::oldMediaPath(const QDate &date) const
{
    return m_oldPaths.rootPath() + QLatin1Char('/') + dateText(date, DateFormatters::yearOnly()) + QLatin1Char('/')
        + dateText(date, DateFormatters::monthOnly()) + QLatin1Char('/') + dateText(date, DateFormatters::isoDate());
}

bool DataMigrator::dayFolderHoldsMemoFile(const QString &dayDir) const
{
    QStringList names;
    try {
        names = FileKit::entryNames(dayDir);
    } catch (const std::exception &) {
        return false; // missing or unreadable: counts as holding none
    }
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString &name) { return PathKit::pathExtension(name) == QLatin1String("md"); });
}

void DataMigrator::copyMedia(const QDate &date, const QString &dayDir) const
{
    const QString mediaDir = oldMediaPath(date);
    if (!FileKit::isDirectory(mediaDir))
        return;
    QStringList names;
    try {
        names = FileKit::entryNames(mediaDir);
    } catch (const std::exception &) {
        return;
    }
    for (const QString &name : names) {
        const QString target = dayDir + QLatin1Char('/') + name;
        // What already stands in the day folder wins. A folder of the same name is passed over
        // whole, not merged.
        if (!FileKit::exists(target))
            copyEntry(RootFiles(m_newPaths.rootPath()), mediaDir + QLatin1Char('/') + name, target);
    }
}
