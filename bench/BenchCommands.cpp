/*
 * Measures a data root on disk and returns the figures as JSON: generating it, loading its search
 * index, searching it, parsing and rewriting its memo files in memory, and saving new memos. The
 * commands share no state except the root itself, which corpus fills, index, search and roundtrip
 * read, and save adds memos to. Each command reads its options first, so a bad one throws before
 * any measured work starts. Work that merely prepares a measurement stays outside the timers;
 * index loading is timed in index alone, because there it is the thing measured.
 */
#include "BenchCommands.h"

#include "BenchOptions.h"
#include "CorpusWriter.h"
#include "Timings.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStringDecoder>
#include <limits>
#include <stdexcept>

namespace {
// "yyyy-MM-dd/NNN.md" of every memo file of every day, in day and name order.
QStringList memoFiles(const DiskPaths &paths)
{
    // Files are picked by name and type without being parsed, so a memo file with broken content
    // is still listed and roundtrip can report it. The regular-file test drops a folder that
    // happens to be named like "001.md".
    QStringList files;
    for (const QDate &day : DayStore(paths).listAllDates()) {
        const QString dayDir = paths.dayDir(day);
        QStringList names = FileKit::entryNames(dayDir);
        names.sort();
        const QString prefix = QFileInfo(dayDir).fileName() + QLatin1Char('/');
        for (const QString &name : std::as_const(names)) {
            if (name.endsWith(QLatin1String(".md")) && FileKit::isRegularFile(dayDir + QLatin1Char('/') + name))
                files.append(prefix + name);
        }
    }
    return files;
}

qint64 totalBytes(const DiskPaths &paths, const QStringList &files)
{
    // The names are relative to the root, as memoFiles gives them. QFileInfo reports size 0 for a
    // file that has vanished since the listing, so the sum then comes out lower instead of
    // failing.
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(paths.rootPath() + QLatin1Char('/') + file).size();
    return bytes;
}
} // namespace

namespace BenchCommands {

QJsonObject corpus(const BenchOptions &options)
{
    const QString root = options.requiredRoot();
    const qint64 memos = options.requiredNumber(QStringLiteral("memos"), 0);
    const qint64 seed = options.requiredNumber(QStringLiteral("seed"), 20240601);
    QElapsedTimer timer;
    // The time covers making the text as well as writing the files. The corpus ends on the current
    // date, so the day folders depend on when the command runs.
    timer.start();
    const CorpusWriter::Summary summary =
        CorpusWriter(DiskPaths(root), quint64(seed)).write(memos, QDate::currentDate());
    return QJsonObject{{QStringLiteral("root"), root},
                       {QStringLiteral("memos"), summary.memos},
                       {QStringLiteral("days"), summary.days},
                       {QStringLiteral("bytes"), summary.bytes},
                       {QStringLiteral("ms"), Timings::millisecondsSince(timer)}};
}

QJsonObject index(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    // Both readings must come before the SearchIndex is constructed, or part of its cost would be
    // missing from the figures. "rss_mb" is the whole process after loading, not a difference;
    // subtract "rss_before_mb" to get what the index added.
    const double residentBefore = Timings::residentMegabytes();
    const double processorBefore = Timings::processorMilliseconds();
    QElapsedTimer timer;
    timer.start();
    const SearchIndex searchIndex(paths);
    const qsizetype memos = searchIndex.allMemoEntries().size();
    const double milliseconds = Timings::millisecondsSince(timer);
    const double processor = Timings::processorMilliseconds() - processorBefore;
    const double residentAfter = Timings::residentMegabytes();
    return QJsonObject{
        {QStringLiteral("memos"), memos},
        {QStringLiteral("ms"), milliseconds},
        {QStringLiteral("cpu_ms"), processor},
        {QStringLiteral("rss_mb"), residentAfter},
        {QStringLiteral("rss_before_mb"), residentBefore},
        {QStringLiteral("memo_file_mb"), double(totalBytes(paths, memoFiles(paths))) / (1024.0 * 1024.0)}};
}

QJsonObject search(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const QString query = options.text(QStringLiteral("query"));
    if (query.isEmpty())
        throw std::runtime_error("--query is required");
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 20);
    const qint64 limit = options.requiredNumber(QStringLiteral("limit"), 50);

    const SearchIndex searchIndex(paths);
    constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();
    // This unlimited count is also the reference answer that every timed search is checked
    // against.
    const qsizetype hits = searchIndex.search(query, unlimited).size(); // loads the index; not timed
    const auto timeSearches = [&](qsizetype searchLimit) {
        QList<double> milliseconds;
        // Each search has its own timer, so the list holds one sample per run and a percentile can
        // be taken. The size check runs after the sample is stored and costs no measured time.
        for (qint64 i = 0; i < repeat; ++i) {
            QElapsedTimer timer;
            timer.start();
            const qsizetype found = searchIndex.search(query, searchLimit).size();
            milliseconds.append(Timings::millisecondsSince(timer));
            // A limited search must return the smaller of the two numbers: with 120 hits and a
            // limit of 50 it must find 50, with 7 hits it must find 7. For the unlimited runs the
            // minimum is simply the hit count.
            if (found != std::min<qsizetype>(hits, searchLimit))
                throw std::runtime_error("the same search gave different answers");
        }
        return milliseconds;
    };
    const QList<double> limited = timeSearches(limit);
    const QList<double> everything = timeSearches(unlimited);
    return QJsonObject{{QStringLiteral("hits"), hits},
                       {QStringLiteral("limit"), limit},
                       {QStringLiteral("ms_median"), Timings::median(limited)},
                       {QStringLiteral("ms_p99"), Timings::percentile99(limited)},
                       {QStringLiteral("unlimited_ms_median"), Timings::median(everything)},
                       {QStringLiteral("unlimited_ms_p99"), Timings::percentile99(everything)}};
}

QJsonObject roundtrip(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const QStringList files = memoFiles(paths);
    QJsonArray changed;
    QJsonArray unparsed;
    qint64 unchanged = 0;
    // Every file ends in exactly one of three groups, so "files" equals "unchanged" plus the
    // lengths of "changed" and "unparsed". A file that cannot be opened, is not valid UTF-8 or
    // makes the parser throw counts as unparsed, and the loop goes on.
    for (const QString &file : files) {
        QFile input(paths.rootPath() + QLatin1Char('/') + file);
        if (!input.open(QIODevice::ReadOnly)) {
            unparsed.append(file);
            continue;
        }
        const QByteArray bytes = input.readAll();
        // Stateless makes a multi-byte character cut off at the end of the file an error;
        // otherwise the decoder would hold it back, waiting for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() is lazy and converts only when its result is assigned to a QString. hasError()
        // therefore has to be asked after this line, and the type must not become auto.
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) {
            unparsed.append(file);
            continue;
        }
        try {
            const MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(text);
            // The comparison is on bytes, not on parsed fields, so even a difference in spacing or
            // field order puts a file into "changed".
            if (MemoFrontmatterParser::serialize(parsed.frontmatter, parsed.body).toUtf8() == bytes)
                ++unchanged;
            else
                changed.append(file);
        } catch (const std::exception &) {
            unparsed.append(file);
        }
    }
    return QJsonObject{{QStringLiteral("files"), files.size()},
                       {QStringLiteral("unchanged"), unchanged},
                       {QStringLiteral("changed"), changed},
                       {QStringLiteral("unparsed"), unparsed}};
}

QJsonObject save(const BenchOptions &options)
{
    const DiskPaths paths(options.requiredRoot());
    const qint64 count = options.requiredNumber(QStringLiteral("count"), 0);
    SearchIndex searchIndex(paths);
    searchIndex.allMemoEntries(); // a loaded index is patched, as in the application
    DayStore dayStore(paths);
    DataWriteCoordinator &writes = DataWriteCoordinator::shared(paths.rootPath());
    // Used only for its body() text; it writes nothing here. The count doubles as the seed.
    CorpusWriter bodies(paths, quint64(count));

    QList<double> milliseconds;
    QList<double> indexMilliseconds;
    for (qint64 i = 0; i < count; ++i) {
        DayStore::NewMemo content;
        // The body is made and the date taken before the timer starts. The one date then serves
        // creating, checking and indexing, even if midnight passes in between.
        content.body = bodies.body();
        const QDate today = QDate::currentDate();
        QElapsedTimer timer;
        timer.start();
        // The timer runs from handing over the job until write() returns, so it includes any wait
        // in the queue. The lambda uses the loop's locals by reference and therefore has to finish
        // before this iteration ends.
        writes.write([&] {
            const Memo memo = dayStore.createMemo(today, content);
            dayStore.validateUpdate(memo, today, memo); // read back: the file holds what was written
            // A second timer inside the job isolates the index update, whose time is also
            // contained in the total for the same memo. The memos are not removed afterwards, so
            // each run leaves the root larger by `count`.
            QElapsedTimer indexTimer;
            indexTimer.start();
            searchIndex.indexMemo(memo, today);
            indexMilliseconds.append(Timings::millisecondsSince(indexTimer));
        });
        milliseconds.append(Timings::millisecondsSince(timer));
    }
    return QJsonObject{{QStringLiteral("ms_median"), Timings::median(milliseconds)},
                       {QStringLiteral("ms_p99"), Timings::percentile99(milliseconds)},
                       {QStringLiteral("index_ms_median"), Timings::median(indexMilliseconds)}};
}

} // namespace BenchCommands
