/*
 * Times text helpers on generated memo bodies of one length and of twice that length, to show how
 * their cost grows. text() holds a table of helpers behind one common signature; for each it
 * builds the body, the memo and the memo's file text, then times only the helper call. The median
 * of the repeated runs stands for each length, and the ratio of the two medians is the growth
 * reported.
 */
#include "TextBench.h"

#include "BenchOptions.h"
#include "Timings.h"

#include "Core/MemoSaveTags.h"
#include "Core/MemoTextSanitizer.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/Search/SearchKey.h"
#include "Core/TagParser.h"
#include "Core/TextStats.h"

#include <QElapsedTimer>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Mixed Chinese and English sentences of about 60 characters, a tag ending every K-th one;
// each on a line of its own, or all on one line (a pasted log without breaks).
QString body(qint64 characters, qint64 tagsEvery, bool oneLine)
{
    const QString lines[] = {
        QStringLiteral("今天在咖啡馆坐了一下午，窗外下着小雨，读完了半本书。"),
        QStringLiteral("Debugged a race condition that only showed up under load."),
        QStringLiteral("跑步五公里，配速比上周快了十秒，膝盖没有不舒服。"),
        QStringLiteral("Notes from the meeting: ship the beta on Friday, then rest."),
    };
    QString text;
    // The loop stops only after a whole line, so the text can run past the wanted length; the
    // spare 80 covers that last line with its tag and separator.
    text.reserve(characters + 80);
    for (qint64 line = 0; text.size() < characters; ++line) {
        text += lines[line % 4];
        if (line % tagsEvery == 0)
            text += QStringLiteral(" #milestone%1").arg(line % 97);
        text += oneLine ? QLatin1Char(' ') : QLatin1Char('\n');
    }
    return text;
}

// The tags are parsed from the same text, so the memo's list agrees with its body. The
// tags_for_save helper relies on this list as its last argument.
Memo memoWith(const QString &text)
{
    Memo memo = Memo::empty(1);
    memo.time = QStringLiteral("09:30");
    memo.body = text;
    memo.tags = TagParser::tags(text);
    return memo;
}

// The clock starts right before the call, so whatever the step captures must be prepared by the
// caller beforehand.
double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return Timings::millisecondsSince(timer);
}

} // namespace

namespace BenchCommands {

QJsonObject text(const BenchOptions &options)
{
    const qint64 characters = options.requiredNumber(QStringLiteral("chars"), 400000);
    const qint64 tagsEvery = options.requiredNumber(QStringLiteral("tags-every"), 1);
    const qint64 repeat = options.requiredNumber(QStringLiteral("repeat"), 5);
    const bool oneLine = options.has(QStringLiteral("one-line"));
    // Each helper as the load, the index, the card, the editors and the save call it.
    const std::vector<std::pair<QString, std::function<void(const QString &, const Memo &, const QString &)>>> helpers =
        {
            {QStringLiteral("parse_file"),
             [](const QString &, const Memo &, const QString &file) { MemoStore::parseMemoFile(file, 1); }},
            {QStringLiteral("write_file"),
             [](const QString &, const Memo &memo, const QString &) { MemoStore::markdownDocument(memo); }},
            {QStringLiteral("search_key"),
             [](const QString &, const Memo &memo, const QString &) { SearchKey::of(memo); }},
            {QStringLiteral("tags"), [](const QString &text, const Memo &, const QString &) { TagParser::tags(text); }},
            {QStringLiteral("removing_inline_tags"),
             [](const QString &text, const Memo &, const QString &) { TagParser::removingInlineTags(text); }},
            {QStringLiteral("tags_for_save"),
             [](const QString &text, const Memo &memo, const QString &) {
                 MemoSaveTags::tagsForSave({}, text, memo.tags);
             }},
            {QStringLiteral("meaningful_count"),
             [](const QString &text, const Memo &, const QString &) { TextStats::meaningfulCount(text); }},
            {QStringLiteral("removing_placeholders"),
             [](const QString &text, const Memo &, const QString &) {
                 MemoTextSanitizer::removingAttachmentPlaceholders(text, true);
             }},
            {QStringLiteral("strip_original"),
             [](const QString &text, const Memo &, const QString &) { MemoTextUtilities::stripOriginalComment(text); }},
            {QStringLiteral("extract_original"),
             [](const QString &text, const Memo &, const QString &) { MemoTextUtilities::extractOriginal(text); }},
        };
    QJsonObject results;
    for (const auto &[name, namedHelper] : helpers) {
        const auto &helper = namedHelper; // clang before 16 cannot capture a structured binding
        double milliseconds[2] = {};
        for (int round = 0; round < 2; ++round) {
            // The shift gives the single length in round 0 and the double in round 1: 400000, then
            // 800000. Text, memo and file are built outside timed(), so their cost stays out of
            // the figures.
            const QString text = body(characters << round, tagsEvery, oneLine);
            const Memo memo = memoWith(text);
            const QString file = MemoStore::markdownDocument(memo);
            QList<double> runs;
            for (qint64 run = 0; run < repeat; ++run)
                runs.append(timed([&] { helper(text, memo, file); }));
            // The median keeps a single slow run, such as one the system interrupted, from moving
            // the result.
            milliseconds[round] = Timings::median(runs);
        }
        // Medians of 2 ms and 8 ms give a growth of 4. The floor of 0.001 ms avoids a division by
        // zero for a helper too quick to measure; below that floor the growth is no longer a true
        // ratio.
        results.insert(name,
                       QJsonObject{{QStringLiteral("ms"), milliseconds[0]},
                                   {QStringLiteral("ms_double"), milliseconds[1]},
                                   {QStringLiteral("growth"), milliseconds[1] / std::max(milliseconds[0], 0.001)}});
    }
    // The length reported is the single one, as asked for on the command line.
    return QJsonObject{{QStringLiteral("chars"), characters}, {QStringLiteral("helpers"), results}};
}

} // namespace BenchCommands
