/*
 * Covers the memo value: its identity, equality and hashing, its sharing of rarely present fields,
 * and its trips through the file text and the JSON form. Two paths recur: serialize, parse and
 * fromFrontmatter for files, and toJson and fromJson for the keyed form. Both make a new run-time
 * id, so the round-trip checks depend on equality ignoring that id. Header texts and numbers may
 * be held in different ways inside, but must come back exactly as they were given.
 */
#include "Core/Models/Memo.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Markdown/MemoFrontmatterParser.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Decomposes accented letters, so é becomes e followed by a combining accent: other code units,
// but canonically the same text.
QString nfd(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

// Fills most fields with distinct values so that a lost one shows up in a comparison. Each call
// makes a new memoId, so two samples are not equal; tests keep one sample and copy or decode it.
Memo sampleMemo()
{
    Memo memo;
    memo.memoId = Memo::makeMemoId();
    memo.schemaVersion = Memo::currentSchemaVersion;
    memo.createdAt = QStringLiteral("2024-03-05T09:30:12+08:00");
    memo.updatedAt = memo.createdAt;
    memo.source = QStringLiteral("zavelo");
    memo.seqNumber = 3;
    memo.time = QStringLiteral("09:30");
    memo.tags = {u("工作"), u("café")};
    memo.mood = 4;
    memo.body = u("Crème brûlée #工作\n");
    memo.setAttachments({QStringLiteral("a.png"), QStringLiteral("b.m4a")});
    // The key é.png names no attachment of this memo; it is there so that a map key, and not just
    // a value, has an accent to decompose.
    memo.setAttachmentDescriptions({{QStringLiteral("a.png"), u("résumé")}, {u("é.png"), QStringLiteral("x")}});
    memo.setOriginalNames({{QStringLiteral("a.png"), QStringLiteral("IMG_1.png")}});
    memo.editAudioTranscripts().insert(
        QStringLiteral("b.m4a"),
        AudioTranscript{u("你好"), {AudioTranscriptSegment(u("你"), 0, 0.5), AudioTranscriptSegment(u("好"), 0.5, 0)}});
    return memo;
}

} // namespace

TEST(Memo, TwoReadsOfOneFileAreEqualWithDifferentIds)
{
    const Memo memo = sampleMemo();
    const QString file = MemoFrontmatterParser::serialize(memo.frontmatter(), memo.body);
    // The number is handed to fromFrontmatter beside the parsed parts, so the sample's own number
    // is needed for the result to equal the sample.
    const auto read = [&] {
        const MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(file);
        return Memo::fromFrontmatter(parsed.frontmatter, parsed.body, memo.seqNumber);
    };
    const Memo first = read();
    const Memo second = read();
    EXPECT_NE(first.id, second.id);
    // Segments get new ids on each read too, so memo equality has to ignore ids at both levels.
    EXPECT_NE(first.audioTranscripts().first().segments.first().id,
              second.audioTranscripts().first().segments.first().id);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, memo);
    EXPECT_EQ(qHash(first), qHash(second));
    EXPECT_EQ(qHash(first), qHash(memo));
}

TEST(Memo, ComparesTextCanonicallyMapsAsSetsAndListsInOrder)
{
    const Memo base = sampleMemo();
    // Each entry makes one change to a copy of the sample and says whether the copy still equals
    // it. Canonical equivalence forgives the accent form but not letter case: café in NFD stays
    // equal, Café does not. Lists are compared in order, and an absent value differs from an empty
    // one.
    const struct {
        const char *change;
        std::function<void(Memo &)> apply;
        bool equal;
    } cases[] = {
        {"new run-time id", [](Memo &m) { m.id = QUuid::createUuid(); }, true},
        {"body in NFD", [](Memo &m) { m.body = nfd(m.body); }, true},
        {"tags in NFD", [](Memo &m) { m.tags = {nfd(m.tags[0]), nfd(m.tags[1])}; }, true},
        {"map keys and values in NFD",
         [](Memo &m) {
             m.setAttachmentDescriptions(
                 {{QStringLiteral("a.png"), nfd(u("résumé"))}, {nfd(u("é.png")), QStringLiteral("x")}});
         },
         true},
        {"transcript text in NFD",
         [](Memo &m) { m.editAudioTranscripts()[QStringLiteral("b.m4a")].text = nfd(u("你好")); }, true},
        {"tags reordered", [](Memo &m) { m.tags = {m.tags[1], m.tags[0]}; }, false},
        {"attachments reordered", [](Memo &m) { m.setAttachments({m.attachments()[1], m.attachments()[0]}); }, false},
        {"tag case", [](Memo &m) { m.tags[1] = u("Café"); }, false},
        {"mood absent", [](Memo &m) { m.mood.reset(); }, false},
        {"memoId empty instead of absent", [](Memo &m) { m.memoId = QString(); }, false},
        {"seqNumber", [](Memo &m) { m.seqNumber = 4; }, false},
        {"pinned", [](Memo &m) { m.pinned = true; }, false},
        {"lockedOnTop", [](Memo &m) { m.lockedOnTop = true; }, false},
        {"extra original name",
         [](Memo &m) { m.editOriginalNames().insert(QStringLiteral("b.m4a"), QStringLiteral("r.m4a")); }, false},
        {"segment time", [](Memo &m) { m.editAudioTranscripts()[QStringLiteral("b.m4a")].segments[1].duration = 0.1; },
         false},
        {"segment order",
         [](Memo &m) {
             // The reference leads into the copy's own transcripts, so the swap must leave the
             // base memo as it was.
             auto &segments = m.editAudioTranscripts()[QStringLiteral("b.m4a")].segments;
             segments.swapItemsAt(0, 1);
         },
         false},
    };
    for (const auto &c : cases) {
        Memo changed = base;
        c.apply(changed);
        EXPECT_EQ(changed == base, c.equal) << c.change;
        // Hashes are compared for equal memos alone, because unequal ones are allowed to collide.
        if (c.equal) {
            EXPECT_EQ(qHash(changed), qHash(base)) << c.change;
        }
    }
}

// The rarely present fields live in one block that copies share: a change to a copy must
// make the copy its own block, and memos without any of them must hold none at all.
TEST(Memo, CopiesShareTheRarelyPresentFieldsUntilOneChanges)
{
    const Memo blank;
    // Decoding a memo that has none of these fields must end up at the same shared empty block as
    // a new memo, not at an empty block of its own.
    const Memo otherBlank = Memo::fromJson(blank.toJson());
    // The address of the list object is compared, not its content: equal addresses mean that both
    // memos point to the same block.
    EXPECT_EQ(&blank.attachments(), &otherBlank.attachments()) << "memos without them share the one empty block";
    EXPECT_EQ(&blank.audioTranscripts(), &otherBlank.audioTranscripts());
    Memo given = blank;
    // An edit accessor has to give the memo its own block before it hands out a reference.
    // Otherwise this append would put d.png into the blank memo and into each memo that uses the
    // empty block.
    given.editAttachments().append(QStringLiteral("d.png"));
    EXPECT_TRUE(blank.attachments().isEmpty() && Memo().attachments().isEmpty()) << "the empty block is never written";

    Memo original = sampleMemo();
    original.setSourceId(QStringLiteral("note-1"));
    // Built through JSON so that it shares no block with the original. A plain copy would share
    // it, and a change leaking into that block would alter both sides and go unseen by the last
    // check below.
    const Memo expected = Memo::fromJson(original.toJson());
    // The entries go through both the setters and the edit accessors, since each way of writing
    // has to separate the copy first. Two of them reach inside a map value, where the change
    // happens through the returned reference after the accessor has finished.
    const struct {
        const char *change;
        std::function<void(Memo &)> apply;
    } cases[] = {
        {"source id", [](Memo &m) { m.setSourceId(QStringLiteral("note-2")); }},
        {"attachment added", [](Memo &m) { m.editAttachments().append(QStringLiteral("c.pdf")); }},
        {"attachments replaced", [](Memo &m) { m.setAttachments({}); }},
        {"description", [](Memo &m) { m.editAttachmentDescriptions()[QStringLiteral("a.png")] = u("封面"); }},
        {"original name removed", [](Memo &m) { m.editOriginalNames().remove(QStringLiteral("a.png")); }},
        {"transcript text", [](Memo &m) { m.editAudioTranscripts()[QStringLiteral("b.m4a")].text = u("再见"); }},
    };
    for (const auto &c : cases) {
        Memo copy = original;
        EXPECT_EQ(&copy.attachments(), &original.attachments()) << c.change << ": a copy shares until changed";
        c.apply(copy);
        EXPECT_FALSE(copy == original) << c.change;
        // The change must have stayed in the copy, whichever field was touched.
        EXPECT_EQ(original, expected) << c.change;
    }
}

TEST(Memo, MakesPermanentIdentities)
{
    // The form is memo_ followed by 32 lowercase hex digits, without dashes.
    const QRegularExpression form(QStringLiteral("^memo_[0-9a-f]{32}$"), QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString id = Memo::makeMemoId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        // A set drops duplicates, so a size of 100 at the end means that no two ids were the same.
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100);
}

TEST(Memo, WritesTimestampsWithTheZoneOffsetAndWholeSeconds)
{
    // The 789 ms are there to be cut off: rounding would give 01:30:01, while the expected texts
    // all end in whole second 00.
    const QDateTime instant(QDate(2024, 3, 5), QTime(1, 30, 0, 789), QTimeZone::utc());
    // Both the clock time and the date follow the zone: at -03:30, 01:30 on 5 March becomes 22:00
    // on 4 March. A zero offset is written as Z, whichever zone it comes from.
    const struct {
        QTimeZone zone;
        const char *text;
    } cases[] = {
        {QTimeZone::utc(), "2024-03-05T01:30:00Z"},
        {QTimeZone(8 * 3600), "2024-03-05T09:30:00+08:00"},
        {QTimeZone("Asia/Shanghai"), "2024-03-05T09:30:00+08:00"},
        {QTimeZone("America/St_Johns"), "2024-03-04T22:00:00-03:30"},
        {QTimeZone("Europe/London"), "2024-03-05T01:30:00Z"}, // zero offset outside UTC itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(Memo::isoTimestamp(instant, c.zone), QString::fromLatin1(c.text)) << c.text;
    // Without a zone argument the system zone is used.
    EXPECT_EQ(Memo::isoTimestamp(instant, QTimeZone::systemTimeZone()), Memo::isoTimestamp(instant));
}

TEST(Memo, TellsTimelineExclusionFromTheTags)
{
    // One matching tag is enough, wherever it stands in the list. The three Chinese roots shown
    // match as a whole tag or when followed by a slash, so 备忘录/读书 counts but 备忘录读书 and 我的备忘录 do
    // not. The import tag does not match as a mere prefix, so a batch tag keeps its memo in the
    // timeline.
    const struct {
        QStringList tags;
        bool excluded;
    } cases[] = {
        {{u("工作"), u("备忘录/读书")}, true},
        {{u("个人专栏")}, true},
        {{u("得到大脑/书摘/一")}, true},
        {{QStringLiteral("_notes_import")}, true},
        {{u("备忘录读书")}, false},
        {{QStringLiteral("_notes_import_batch_42")}, false},
        {{u("我的备忘录")}, false},
        {{}, false},
    };
    for (const auto &c : cases) {
        Memo memo;
        memo.tags = c.tags;
        EXPECT_EQ(memo.isExcludedFromTimeline(), c.excluded) << c.tags.join(QLatin1Char(',')).toStdString();
    }
}

TEST(Memo, IsEmptyOnlyWithABlankBodyAndNoAttachments)
{
    Memo memo;
    // Tabs, line ends and spaces all count as blank, but a single attachment is enough to make the
    // memo non-empty.
    memo.body = QStringLiteral(" \t\n\r\n  ");
    EXPECT_TRUE(memo.isEmpty());
    memo.setAttachments({QStringLiteral("a.png")});
    EXPECT_FALSE(memo.isEmpty());
    memo.setAttachments({});
    memo.body = QStringLiteral(".");
    EXPECT_FALSE(memo.isEmpty());

    EXPECT_FALSE(memo.isHidden());
    // The hidden tag must match in full and may stand anywhere: _hidden_not does not count, and
    // _hidden in second place does.
    memo.tags = {QStringLiteral("_hidden_not"), QStringLiteral("_hidden")};
    EXPECT_TRUE(memo.isHidden());
}

TEST(Memo, BlankMemoHasOnlyItsNumberAndTheTimeOfDay)
{
    // The clock is read on both sides of the call because the minute may turn in between; the
    // memo's time then equals one of the two readings.
    const QString before = DateFormatters::timeOnly().string(QDateTime::currentDateTime());
    const Memo memo = Memo::empty(7);
    const QString after = DateFormatters::timeOnly().string(QDateTime::currentDateTime());
    EXPECT_EQ(memo.seqNumber, 7);
    EXPECT_TRUE(memo.time == before || memo.time == after) << memo.time.toStdString();
    // A blank memo gets no permanent identity; memoId stays absent, as do the schema version, the
    // source and the mood.
    EXPECT_FALSE(memo.memoId.has_value());
    EXPECT_FALSE(memo.schemaVersion.has_value());
    EXPECT_FALSE(memo.source.has_value());
    EXPECT_FALSE(memo.mood.has_value());
    EXPECT_TRUE(memo.body.isEmpty());
    EXPECT_TRUE(memo.tags.isEmpty() && memo.attachments().isEmpty() && memo.audioTranscripts().isEmpty());
    EXPECT_FALSE(memo.pinned || memo.lockedOnTop);

    const QDateTime evening(QDate(2024, 3, 5), QTime(21, 7, 59));
    // Seconds are cut off, not rounded: 21:07:59 gives 21:07.
    EXPECT_EQ(Memo::timeString(evening), QStringLiteral("21:07"));
}

TEST(Memo, EncodesItsKeyedFormWithOptionalFieldsOnlyWhenPresent)
{
    const Memo memo = sampleMemo();
    const QJsonObject json = memo.toJson();
    // QJsonObject returns its keys sorted, hence the alphabetical list. The run-time id is not
    // among them, and sourceId is missing because the sample has none.
    EXPECT_EQ(json.keys(), QStringList({"attachmentDescriptions", "attachments", "audioTranscripts", "body", "createdAt",
                                        "lockedOnTop", "memoId", "mood", "originalNames", "pinned", "schemaVersion",
                                        "seqNumber", "source", "tags", "time", "updatedAt"}));
    EXPECT_EQ(json.value(QStringLiteral("audioTranscripts")).toObject().value(QStringLiteral("b.m4a")).toObject(),
              memo.audioTranscripts().first().toJson());
    const Memo decoded = Memo::fromJson(json);
    EXPECT_EQ(decoded, memo);
    // The id is not part of the keyed form, so decoding has to make a new one.
    EXPECT_NE(decoded.id, memo.id);

    Memo bare;
    bare.time = QStringLiteral("08:00");
    const QJsonObject bareJson = bare.toJson();
    // An absent optional field leaves its key out altogether instead of writing null.
    for (const char *key : {"memoId", "schemaVersion", "createdAt", "updatedAt", "source", "sourceId", "mood"})
        EXPECT_FALSE(bareJson.contains(QLatin1String(key))) << key;
    EXPECT_EQ(Memo::fromJson(bareJson), bare);
}

TEST(Memo, DecodingTheKeyedFormNeedsEveryRequiredKeyWithItsType)
{
    const QJsonObject valid = sampleMemo().toJson();
    // Each entry changes one key of a valid object. For a required key null counts as missing,
    // while for an optional one it means absent. An optional key that does hold a value must still
    // have the right type, so a text mood is refused. Error paths join map keys with dots as they
    // are, so the file name b.m4a gives audioTranscripts.b.m4a.segments.
    const struct {
        const char *key;
        QJsonValue value; // undefined removes the key
        const char *error; // empty when decoding succeeds
    } cases[] = {
        {"time", QJsonValue::Undefined, "缺少键“time”"},
        {"body", QJsonValue::Null, "缺少键“body”"},
        {"attachmentDescriptions", QJsonValue::Undefined, "缺少键“attachmentDescriptions”"},
        {"seqNumber", 2.5, "“seqNumber”的值应为整数"},
        {"seqNumber", QStringLiteral("3"), "“seqNumber”的值应为整数"},
        {"pinned", QStringLiteral("true"), "“pinned”的值应为布尔值"},
        {"tags", QStringLiteral("work"), "“tags”的值应为列表"},
        {"tags", QJsonArray{1}, "“tags[0]”的值应为文本"},
        {"audioTranscripts", QJsonObject{{QStringLiteral("b.m4a"), QJsonObject{{QStringLiteral("text"), QStringLiteral("x")}}}},
         "缺少键“audioTranscripts.b.m4a.segments”"},
        {"mood", QJsonValue::Null, ""},
        {"memoId", QJsonValue::Undefined, ""},
        {"mood", QStringLiteral("happy"), "“mood”的值应为整数"},
    };
    for (const auto &c : cases) {
        QJsonObject json = valid;
        if (c.value.isUndefined())
            json.remove(QLatin1String(c.key));
        else
            json.insert(QLatin1String(c.key), c.value);
        // Stays empty when decoding succeeds, which matches the empty error text in the table.
        QString error;
        try {
            const Memo memo = Memo::fromJson(json);
            // Of the two mood entries just the null one decodes, and it must read as absent, not
            // as 0.
            if (QLatin1String(c.key) == QLatin1String("mood")) {
                EXPECT_FALSE(memo.mood.has_value());
            }
        } catch (const DecodingError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, u(c.error)) << c.key;
    }
}

// The id and the timestamps are held compactly only in the forms this application writes;
// every text a file may hold is read, compared, encoded and written back exactly.
TEST(Memo, KeepsEveryFormOfItsIdAndTimestampsExactly)
{
    // With 8 or b as the 17th hex digit an id can be compact; with 0 or c it is not, though it
    // looks just as regular. Timestamps are judged by shape and not by the calendar, so
    // 0000-99-99T99:99:99+99:99 is compact. Z, +00:00 and -00:00 mean the same offset but must
    // each come back as written. The full-width digits and the final é keep the length right, so a
    // check of length alone would let them through.
    const struct {
        QString text;
        bool compact;
    } cases[] = {
        {QStringLiteral("memo_0123456789ab4def8123456789abcdef"), true},
        {QStringLiteral("memo_00000000000000008000000000000000"), true},
        {QStringLiteral("memo_ffffffffffffffffbfffffffffffffff"), true},
        {QStringLiteral("memo_0123456789abcdef0123456789abcdef"), false},
        {QStringLiteral("memo_0123456789abcdefc123456789abcdef"), false},
        {QStringLiteral("memo_0123456789ABCDEF0123456789abcdef"), false},
        {QStringLiteral("note_0123456789abcdef0123456789abcdef"), false},
        {QStringLiteral("memo_0123456789abcdef0123456789abcde"), false},
        {QStringLiteral("memo_0123456789abcdef0123456789abcdef0"), false},
        {QStringLiteral("memo_0123456789abcdeg0123456789abcdef"), false},
        {QStringLiteral("2020-01-01T16:36:00Z"), true},
        {QStringLiteral("2024-03-05T09:30:12+08:00"), true},
        {QStringLiteral("1999-12-31T23:59:59-05:30"), true},
        {QStringLiteral("2024-03-05T09:30:12+00:00"), true},
        {QStringLiteral("2024-03-05T09:30:12-00:00"), true},
        {QStringLiteral("0000-99-99T99:99:99+99:99"), true},
        {QStringLiteral("2024-03-05T09:30:12.250Z"), false},
        {QStringLiteral("2024-03-05T09:30:12.250+08:00"), false},
        {QStringLiteral("2024-03-05T09:30:12z"), false},
        {QStringLiteral("2024-03-05t09:30:12Z"), false},
        {QStringLiteral("2024-03-05 09:30:12Z"), false},
        {QStringLiteral("2024-03-05T09:30:12+0800"), false},
        {QStringLiteral("2024-03-05T09:30:12+08"), false},
        {QStringLiteral("2024-03-05T09:30Z"), false},
        {QStringLiteral("2024-03-05T09:30:12"), false},
        {u("２０２４-03-05T09:30:12Z"), false},
        {u("memo_0123456789abcdef0123456789abcdeé"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        const std::string name = c.text.toStdString();
        MemoFrontmatter header;
        // All three fields take the same text, so an id also lands in a timestamp field and a
        // timestamp in the id field. How a text is held depends on the text, not on the field.
        header.memoId = header.createdAt = header.updatedAt = c.text;
        const QString file = MemoFrontmatterParser::serialize(header, QStringLiteral("body"));
        const MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(file);
        const Memo memo = Memo::fromFrontmatter(parsed.frontmatter, parsed.body, 1);

        EXPECT_EQ(memo.memoId.isCompact(), c.compact) << name;
        EXPECT_EQ(memo.createdAt.isCompact(), c.compact) << name;
        EXPECT_EQ(*memo.memoId, c.text) << name;
        // The fallback word appears in no entry, so an empty text that was lost and became absent
        // would be noticed.
        EXPECT_EQ(memo.updatedAt.value_or(QStringLiteral("absent")), c.text) << name;
        // Writing the memo again must give the same file, character for character.
        EXPECT_EQ(MemoFrontmatterParser::serialize(memo.frontmatter(), memo.body), file) << name;
        EXPECT_EQ(memo.frontmatter(), header) << name;
        EXPECT_EQ(memo.toJson().value(QStringLiteral("createdAt")).toString(), c.text) << name;
        EXPECT_EQ(Memo::fromJson(memo.toJson()), memo) << name;
        // The memo that went through the file must hash like one built straight from the header.
        EXPECT_EQ(qHash(memo), qHash(Memo::fromFrontmatter(header, QStringLiteral("body"), 1))) << name;
    }

    // Absent stays absent.
    const MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(
        MemoFrontmatterParser::serialize(MemoFrontmatter(), QStringLiteral("body")));
    const Memo memo = Memo::fromFrontmatter(parsed.frontmatter, parsed.body, 1);
    EXPECT_FALSE(memo.memoId || memo.createdAt || memo.updatedAt);
    EXPECT_FALSE(memo.toJson().contains(QStringLiteral("memoId")));
    EXPECT_EQ(memo.frontmatter(), parsed.frontmatter);
}

// The schema version and the mood are held in one word up to 2^62 in size and apart
// beyond; either way a file's number is read, compared, encoded and written back exactly.
TEST(Memo, KeepsEveryHeaderNumberExactly)
{
    // The cast comes first because shifting a plain int by 62 would overflow it.
    const qint64 limit = qint64(1) << 62;
    // The list stands on both sides of each edge, limit - 1 and limit as well as -limit and -limit
    // - 1, and ends with the extreme values of the type.
    const qint64 numbers[] = {0,         1,         -1,        5,  limit - 1, -limit, limit, -limit - 1,
                              std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (const qint64 number : numbers) {
        MemoFrontmatter header;
        header.schemaVersion = header.mood = number;
        const QString file = MemoFrontmatterParser::serialize(header, QStringLiteral("body"));
        const MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(file);
        const Memo memo = Memo::fromFrontmatter(parsed.frontmatter, parsed.body, 1);

        EXPECT_EQ(*memo.mood, number);
        // 7 is not in the list, so a number that was lost and became absent cannot pass as the
        // right one.
        EXPECT_EQ(memo.schemaVersion.value_or(7), number);
        EXPECT_EQ(MemoFrontmatterParser::serialize(memo.frontmatter(), memo.body), file) << number;
        // The keyed form carries numbers as JSON does, exactly up to 2^53.
        if (number >= -(qint64(1) << 53) && number <= qint64(1) << 53) {
            // Of the listed numbers 0, 1, -1 and 5 get here; those around 2^62 and the extremes
            // are too large for an exact JSON number.
            EXPECT_EQ(Memo::fromJson(memo.toJson()), memo) << number;
        }
        Memo copy = memo;
        EXPECT_EQ(copy, memo) << number;
        // The new mood must differ from the number under test, hence 1 for 0 and 0 for the others.
        // If a copy shared the place of a number held apart, this write would change both memos
        // and they would still compare equal.
        copy.mood = number == 0 ? 1 : 0;
        EXPECT_NE(copy, memo) << number;
        copy.mood.reset();
        // The mood was 0 or 1 just before, so this also keeps a reset apart from a stored 0.
        EXPECT_FALSE(copy.mood.has_value());
        EXPECT_EQ(copy.frontmatter().mood, std::nullopt);
    }
}
