/*
 * Supplies the stall runs with data folders: each public function names a root and hands
 * prepared() a callback that fills it through a CorpusWriter. The callback runs only when that
 * folder is missing, so a root costs its writing time once. The memos are placed relative to the
 * day of writing, and an existing root keeps those dates until its folder is deleted. memoBytes()
 * reads a finished root back to total its memo files.
 */
#include "StallCorpora.h"

#include "CorpusWriter.h"

#include "Core/Storage/DayStore.h"
#include "Core/Storage/DiskPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>
#include <stdexcept>

namespace StallCorpora {

namespace {

// Changing the seed does not touch roots already on disk, since prepared() returns an existing
// folder as it is.
constexpr quint64 seed = 20240601;

// The root `name` under `base`, written by `write` when it does not exist yet.
QString prepared(const QString &base, const QString &name, const std::function<void(CorpusWriter &)> &write)
{
    const QString root = QDir(base).filePath(name);
    if (QDir(root).exists())
        return root;
    const QString partial = root + QStringLiteral(".partial");
    // An interrupted run can leave a half-written folder here; its files must not mix with the new
    // ones.
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial)
        || !QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot create a corpus folder");
    CorpusWriter writer{DiskPaths(partial), seed};
    write(writer);
    // The rename comes last because the existence check above takes a folder of this name as
    // complete. When write() throws, only the partial folder is left behind.
    if (!QDir().rename(partial, root))
        throw std::runtime_error("cannot name a corpus folder");
    return root;
}

// A few ordinary memos of today, then one with `body`: the feed shows it first.
void todayWithOneMemo(CorpusWriter &writer, const QString &body)
{
    const QDate today = QDate::currentDate();
    constexpr int ordinary = 12;
    for (int seq = 1; seq <= ordinary; ++seq)
        writer.writeMemo(today, seq, writer.body());
    // The ordinary memos take the numbers 1 to 12, so this one gets 13, the highest of the day.
    writer.writeMemo(today, ordinary + 1, body);
}

} // namespace

QString journal(const QString &base)
{
    return prepared(base, QStringLiteral("journal"),
                    [](CorpusWriter &writer) { writer.write(journalMemos, QDate::currentDate()); });
}

QString trash(const QString &base)
{
    return prepared(base, QStringLiteral("trash"),
                    [](CorpusWriter &writer) { writer.writeTrash(trashEntries, QDate::currentDate()); });
}

QString review(const QString &base)
{
    return prepared(base, QStringLiteral("review"), [](CorpusWriter &writer) {
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        // Both ends count: on the 10th, daysTo() gives 9 and days is 10. On the 1st it is 1, so
        // the modulo below never divides by zero.
        const int days = first.daysTo(today) + 1;
        for (qint64 i = 0; i < reviewMemos; ++i) {
            // Memos are dealt to the days in turn, which keeps each day's numbers unique and
            // starting at 1. With 10 days, i = 23 falls on the 4th of the month as its memo 3.
            const QDate day = first.addDays(i % days);
            // A year back is never the memo's own day; 29 February becomes 28 February.
            const QDate written = day.addYears(-1);
            writer.writeMemo(day, int(i / days) + 1,
                             written.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + writer.body());
        }
    });
}

QString longMemo(const QString &base)
{
    return prepared(base, QStringLiteral("long-memo"), [](CorpusWriter &writer) {
        // left() cuts whatever longBody() yields beyond the wanted length.
        todayWithOneMemo(writer, writer.longBody(longMemoCharacters).left(longMemoCharacters));
    });
}

QString hugeMemo(const QString &base)
{
    return prepared(base, QStringLiteral("huge-memo"),
                    [](CorpusWriter &writer) { todayWithOneMemo(writer, writer.longBody(0, hugeMemoBytes)); });
}

qint64 memoBytes(const QString &root)
{
    const DiskPaths paths(root);
    qint64 bytes = 0;
    for (const QDate &day : DayStore(paths).listAllDates()) {
        // The iterator does not descend into subfolders, and files with other endings are left out
        // of the sum.
        QDirIterator files(paths.dayDir(day), {QStringLiteral("*.md")}, QDir::Files);
        while (files.hasNext()) {
            // fileInfo() describes the entry next() last moved to, so next() has to come first.
            files.next();
            bytes += files.fileInfo().size();
        }
    }
    return bytes;
}

} // namespace StallCorpora
