/*
 * Checks how quick-input and focus-memo drafts turn into JSON and back, and when two drafts count
 * as equal. Small builders produce an empty and a full draft; the tests pass them through toJson
 * and fromJson and compare the result, or feed handwritten JSON to fromJson, where DecodingError
 * means refusal. Day values need extra care: they are written in one time zone and read in
 * another, with the zone set by a scoped object, so the order in which those scopes open and close
 * matters.
 */
#include "Core/Extensions/DecodingError.h"
#include "Core/Models/JsonDecoder.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/Drafts/SendsOnTheirWay.h"
#include "support/QtTestPrinters.h"
#include "support/ScopedTimeZone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {
// Fixed in UTC, so the written form ends in Z whatever zone the machine runs in. It has no
// milliseconds, which a round trip would lose.
const QDateTime noon(QDate(2025, 3, 9), QTime(12, 0, 0), Qt::UTC);
// The days a quick-input draft names come back as their first instants.
const QDate noonsDay = noon.date();

// The text goes into both the transcript and its single segment, which runs from 0.5 to 1.25, so a
// round trip has nested fractional numbers to carry as well.
AudioTranscript transcript(const QString &text)
{
    AudioTranscript result;
    result.text = text;
    result.segments = {AudioTranscriptSegment(text, 0.5, 1.25)};
    return result;
}

// Each call makes a new memo id, so two calls do not give interchangeable memos. A test that needs
// the same memo twice must copy the first one.
Memo sampleMemo()
{
    Memo memo;
    memo.memoId = Memo::makeMemoId();
    memo.seqNumber = 3;
    memo.time = QStringLiteral("09:30");
    memo.body = QStringLiteral("正文");
    memo.tags = {QStringLiteral("日常")};
    return memo;
}

// The file an edit of sampleMemo() started from.
Memo onDiskCopy()
{
    Memo memo = sampleMemo();
    memo.body = QStringLiteral("磁盘上的正文");
    return memo;
}

// Sets just the two times a written draft needs and leaves the rest at its default, so a test can
// add one member and see the effect of that member alone.
DraftStore::QuickInputDraft emptyQuickDraft()
{
    DraftStore::QuickInputDraft draft;
    draft.selectedDate = noonsDay.startOfDay();
    draft.updatedAt = noon;
    return draft;
}

// Fills the draft through its positional constructor, so the order of arguments matters. Each day
// is given as startOfDay(), because that is how days are read back; another time of day would
// break the equality after a round trip. Sends on their way are left unset and get a test of their
// own.
DraftStore::QuickInputDraft fullQuickDraft()
{
    return DraftStore::QuickInputDraft(
        QStringLiteral("text"), QStringLiteral("before AI"),
        DraftStore::AttachmentsSnapshot({QStringLiteral("old.png")},
                                        {{QStringLiteral("old.m4a"), transcript(QStringLiteral("旧"))}}),
        {QStringLiteral("a.png"), QStringLiteral("b.m4a")},
        {{QStringLiteral("a.png"), noonsDay.addDays(-1).startOfDay()}},
        {{QStringLiteral("b.m4a"), transcript(QStringLiteral("你好"))}},
        {{QStringLiteral("a.png"), QStringLiteral("IMG_1.PNG")}}, 4, noonsDay.startOfDay(),
        QStringLiteral("/data/.drafts/recordings/r.m4a"), sampleMemo(), noonsDay.addDays(-2).startOfDay(), noon,
        onDiskCopy());
}

// The memo is built once and used for both the identity and the baseline. Two calls of
// sampleMemo() would give the draft an id that differs from its baseline's.
DraftStore::FocusMemoDraft fullFocusDraft()
{
    const Memo base = sampleMemo();
    return DraftStore::FocusMemoDraft(QStringLiteral("body"), base.memoId, base, {QStringLiteral("tag")}, 2,
                                      {QStringLiteral("a.png")},
                                      {{QStringLiteral("a.m4a"), transcript(QStringLiteral("x"))}},
                                      {{QStringLiteral("a.png"), QStringLiteral("Photo.PNG")}},
                                      QStringLiteral("/data/.drafts/recordings/f.m4a"), noon);
}

// Text that is not valid JSON becomes an empty object without an error. A typo in a case expected
// to be refused would therefore still pass, but for lack of members and not for the reason the
// case names.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Turns the outcome of fromJson into a bool. Only DecodingError counts as a refusal; another
// exception type passes through and fails the calling test, so it can't be mistaken for a rejected
// draft.
template <typename Draft>
bool reads(const QJsonObject &object)
{
    try {
        Draft::fromJson(object);
        return true;
    } catch (const DecodingError &) {
        return false;
    }
}
} // namespace

TEST(DraftRecords, QuickInputContentIsWhatTheUserWouldLose)
{
    struct Case {
        const char *name;
        std::function<void(DraftStore::QuickInputDraft &)> change;
        bool hasContent;
    };
    // Each row changes one thing, or one closely tied pair, on an empty draft. Blank text includes
    // the ideographic space U+3000. A pre-AI text counts even as a null string, since being set is
    // what matters, while snapshots, dates and original names only accompany other content and
    // don't count alone.
    const Case cases[] = {
        {"nothing", [](auto &) {}, false},
        {"blank text", [](auto &d) { d.text = QStringLiteral(" \n\t\u3000"); }, false},
        {"a mood", [](auto &d) { d.text = QStringLiteral("  "), d.selectedMood = 3; }, true},
        {"text", [](auto &d) { d.text = QStringLiteral("x"); }, true},
        {"a pre-AI text", [](auto &d) { d.originalTextBeforeAI = QString(); }, true},
        {"a pending attachment", [](auto &d) { d.pendingAttachments = {QStringLiteral("a.png")}; }, true},
        {"a pending transcript", [](auto &d) { d.pendingAudioTranscripts.insert(QStringLiteral("a.m4a"), {}); }, true},
        {"a running recording", [](auto &d) { d.activeRecordingPath = QStringLiteral("r.m4a"); }, true},
        {"a memo edited in place", [](auto &d) { d.editingMemo = sampleMemo(), d.editingMemoDate = noon; }, false},
        {"only a snapshot",
         [](auto &d) { d.attachmentsSnapshotBeforeAI = DraftStore::AttachmentsSnapshot({QStringLiteral("a")}, {}); },
         false},
        {"only an attachment date", [](auto &d) { d.pendingAttachmentDates.insert(QStringLiteral("a.png"), noon); },
         false},
        {"only an original name",
         [](auto &d) { d.pendingOriginalNames.insert(QStringLiteral("a.png"), QStringLiteral("A")); }, false},
        {"a send on its way",
         [](auto &d) {
             // The send carries only an id and a day, and the composer is empty, so it is the
             // presence of a send that makes the draft worth keeping, not any text in it.
             d.sendsOnTheirWay = DraftStore::SendsOnTheirWay{{{QStringLiteral("memo_1"), {}, noon.date(), {}}}, {}};
         },
         true},
    };
    for (const Case &c : cases) {
        // A new draft for each row keeps one row's change from reaching the next.
        DraftStore::QuickInputDraft draft = emptyQuickDraft();
        c.change(draft);
        EXPECT_EQ(draft.hasContent(), c.hasContent) << c.name;
    }
}

TEST(DraftRecords, WriteOnlyPresentMembersAndReadBackEqual)
{
    const DraftStore::QuickInputDraft quick = fullQuickDraft();
    // QJsonObject gives its keys in sorted order, so the expected list has to be alphabetical too.
    // No sendsOnTheirWay appears because the full draft sets none.
    EXPECT_EQ(quick.toJson().keys(),
              (QStringList{"activeRecordingPath", "attachmentsSnapshotBeforeAI", "editingMemo", "editingMemoBaseline",
                           "editingMemoDate", "originalTextBeforeAI", "pendingAttachmentDates", "pendingAttachments",
                           "pendingAudioTranscripts", "pendingOriginalNames", "selectedDate", "selectedMood", "text",
                           "updatedAt"}));
    // Equality holds only because the fixture's days are first instants and its time has whole
    // seconds; both would otherwise change on the way.
    EXPECT_EQ(DraftStore::QuickInputDraft::fromJson(quick.toJson()), quick);
    EXPECT_EQ(quick.toJson().value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2025-03-09T12:00:00Z"));

    const DraftStore::QuickInputDraft bare = emptyQuickDraft();
    // Seven members remain of the fourteen above. Lists and maps are written even when empty,
    // whereas unset optional members are left out entirely instead of being written as null.
    EXPECT_EQ(bare.toJson().keys(),
              (QStringList{"pendingAttachmentDates", "pendingAttachments", "pendingAudioTranscripts",
                           "pendingOriginalNames", "selectedDate", "text", "updatedAt"}));
    EXPECT_EQ(DraftStore::QuickInputDraft::fromJson(bare.toJson()), bare);

    const DraftStore::FocusMemoDraft focus = fullFocusDraft();
    // The focus draft uses its own member names, such as bodyText and attachments, so neither kind
    // of draft can be read as the other.
    EXPECT_EQ(focus.toJson().keys(), (QStringList{"activeRecordingPath", "attachments", "audioTranscripts", "baseMemo",
                                                  "bodyText", "memoId", "mood", "originalNames", "tags", "updatedAt"}));
    EXPECT_EQ(DraftStore::FocusMemoDraft::fromJson(focus.toJson()), focus);
    // A draft without a valid time cannot be written at all.
    EXPECT_THROW(DraftStore::FocusMemoDraft().toJson(), ZaveloError);
}

// The sends on their way travel in one member the merged fields stand in for: a draft of a
// build that kept none reads as before, and one whose record of sends is damaged reads as
// those merged fields say.
TEST(DraftRecords, SendsOnTheirWayReadBackAndADamagedRecordLeavesTheMergedFields)
{
    DraftStore::QuickInputDraft draft = fullQuickDraft();
    // One send is identified by a memo id alone, the other by the memo being edited, so both ways
    // of naming a send's target go through the round trip.
    DraftStore::SendsOnTheirWay::Send created;
    created.memoId = Memo::makeMemoId();
    created.day = noon.date();
    created.taken.text = QStringLiteral("寄出的");
    created.taken.pendingAttachments = {QStringLiteral("a.png")};
    DraftStore::SendsOnTheirWay::Send edited;
    edited.editedMemo = sampleMemo();
    edited.day = noon.date().addDays(-2);
    edited.taken.text = QStringLiteral("改过的");
    edited.taken.editingMemo = onDiskCopy();
    // The edit's date is again the first instant of its day, the form in which it will be read
    // back.
    edited.taken.editingMemoDate = noonsDay.addDays(-2).startOfDay();
    DraftStore::QuickInputContent composer;
    composer.text = QStringLiteral("text");
    draft.sendsOnTheirWay = DraftStore::SendsOnTheirWay{{created, edited}, composer, true, noon.date().addDays(-2)};
    EXPECT_EQ(DraftStore::QuickInputDraft::fromJson(draft.toJson()), draft);

    // Three kinds of damage: a string in place of the object, a send with neither a memo id nor an
    // edited memo, and a send without its taken content. Each record is valid JSON, so it is the
    // decoding that has to notice.
    const char *const damaged[] = {
        R"("x")",
        R"({"sends":[{"day":"2025-03-09T12:00:00Z","taken":{"text":"","pendingAttachments":[],
                                                           "pendingAudioTranscripts":{}}}],
            "composer":{"text":"","pendingAttachments":[],"pendingAudioTranscripts":{}}})",
        R"({"sends":[{"memoId":"memo_1","day":"2025-03-09T12:00:00Z"}],
            "composer":{"text":"","pendingAttachments":[],"pendingAudioTranscripts":{}}})",
    };
    for (const char *record : damaged) {
        // The record is spliced in as a raw JSON value after otherwise complete members. The
        // damage stays inside sendsOnTheirWay, and any refusal of the whole draft would come from
        // there.
        const QByteArray json = QByteArray(R"({"text":"合并的","pendingAttachments":[],"pendingAudioTranscripts":{},
            "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z","sendsOnTheirWay":)")
            + record + "}";
        // A DecodingError escaping from this call would fail the test, so the damaged record must
        // be dropped without giving up the draft around it.
        const DraftStore::QuickInputDraft read = DraftStore::QuickInputDraft::fromJson(parsed(json.constData()));
        EXPECT_EQ(read.text, QStringLiteral("合并的")) << record;
        EXPECT_FALSE(read.sendsOnTheirWay) << record;
    }
}

// A send's day is the calendar day its memo is written into, whatever the zone of the start
// that looks for it: written "yyyy-MM-dd". An earlier build wrote the day's first instant;
// with its offset the day reads as written, and in UTC as the reading zone's day.
TEST(DraftRecords, ASendsDayIsTheSameCalendarDayInEveryZone)
{
    const QDate day(2026, 12, 15);
    DraftStore::SendsOnTheirWay::Send send;
    send.memoId = QStringLiteral("memo_1");
    send.day = day;
    QJsonObject written;
    {
        // The zone lasts until the end of this block, so the record is written in Shanghai and the
        // readers below start without it.
        const ScopedTimeZone writer("Asia/Shanghai");
        written = DraftStore::SendsOnTheirWay{{send}, {}}.toJson();
    }
    EXPECT_EQ(written.value(QStringLiteral("sends")).toArray().first().toObject().value(QStringLiteral("day")),
              QStringLiteral("2026-12-15"));
    // Reads the record's first send and returns its day, after replacing the day's text unless
    // dayText is null. The record is taken by value, so a replacement never reaches the next call.
    // QJson containers hand out copies, which is why the changed send is put back into the array
    // and the array back into the record.
    const auto dayRead = [](QJsonObject record, const char *dayText) {
        if (dayText) {
            QJsonArray sends = record.value(QStringLiteral("sends")).toArray();
            QJsonObject first = sends.first().toObject();
            first.insert(QStringLiteral("day"), QString::fromLatin1(dayText));
            sends.replace(0, first);
            record.insert(QStringLiteral("sends"), sends);
        }
        return DraftStore::SendsOnTheirWay::fromJson(JsonDecoder(record)).sends.first().day;
    };
    // The zones reach from UTC-11 in Pago Pago to UTC+14 in Kiritimati, so a day handled as an
    // instant would slip to a neighbouring date in some of them.
    for (const char *zone : {"Asia/Shanghai", "America/New_York", "Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone reader(zone);
        EXPECT_EQ(dayRead(written, nullptr), day);
        // This instant is 11:00 on 14 December in New York, yet the day must come out as the 15th,
        // because the offset tells which date was written.
        EXPECT_EQ(dayRead(written, "2026-12-15T00:00:00+08:00"), day);
    }
    const ScopedTimeZone sameZone("Asia/Shanghai");
    // A time in UTC has lost the writer's offset: 16:00 on the 14th is midnight of the 15th in
    // Shanghai but still the 14th in New York. The right day is therefore expected only in the
    // zone it was written in.
    EXPECT_EQ(dayRead(written, "2026-12-14T16:00:00Z"), day);
}

// Each day the draft names (the edited memo's, the one shown, each pending file's) is the
// calendar day it was written for, read in a zone on the other side of a midnight: a value
// near one names its own date. Written as the day's first instant with the writer's offset, a
// reader that takes an instant gets that one. A draft of an earlier build wrote instants in UTC:
// those read as the reading zone's day, and with an offset as the day written.
TEST(DraftRecords, TheDraftsDaysAreTheCalendarDaysItWasWrittenForInEveryZone)
{
    const QDate day(2026, 12, 15);
    using Draft = DraftStore::QuickInputDraft;
    // One row for each member that holds a day: set stores a value, get takes it from a draft read
    // back, and written picks its JSON text. The row for editingMemoDate sets the memo as well, so
    // the date has a memo to belong to, and an absent date reads as an invalid one that matches no
    // day.
    const struct {
        const char *name;
        std::function<void(Draft &, const QDateTime &)> set;
        std::function<QDateTime(const Draft &)> get;
        std::function<QJsonValue(const QJsonObject &)> written;
    } fields[] = {
        {"editingMemoDate", [](Draft &d, const QDateTime &v) { d.editingMemo = sampleMemo(), d.editingMemoDate = v; },
         [](const Draft &d) { return d.editingMemoDate.value_or(QDateTime()); },
         [](const QJsonObject &o) { return o.value(QStringLiteral("editingMemoDate")); }},
        {"selectedDate", [](Draft &d, const QDateTime &v) { d.selectedDate = v; },
         [](const Draft &d) { return d.selectedDate; },
         [](const QJsonObject &o) { return o.value(QStringLiteral("selectedDate")); }},
        {"pendingAttachmentDates",
         [](Draft &d, const QDateTime &v) {
             d.pendingAttachments = {QStringLiteral("a.png")};
             d.pendingAttachmentDates.insert(QStringLiteral("a.png"), v);
         },
         [](const Draft &d) { return d.pendingAttachmentDates.value(QStringLiteral("a.png")); },
         [](const QJsonObject &o) {
             return o.value(QStringLiteral("pendingAttachmentDates")).toObject().value(QStringLiteral("a.png"));
         }},
    };
    // The wall clocks lie half an hour from midnight, where the reader's zone has another date.
    // 00:30 in Shanghai is 11:30 on the 14th in New York; 23:30 in New York is 12:30 on the 16th
    // in Shanghai; 23:30 in UTC is 07:30 on the 16th there.
    const struct {
        const char *name;
        const char *writer;
        const char *reader;
        QTime wallClock;
        const char *written;
    } directions[] = {
        {"east to west", "Asia/Shanghai", "America/New_York", QTime(0, 30), "2026-12-15T00:00:00+08:00"},
        {"west to east", "America/New_York", "Asia/Shanghai", QTime(23, 30), "2026-12-15T00:00:00-05:00"},
        {"from UTC eastwards", "UTC", "Asia/Shanghai", QTime(23, 30), "2026-12-15T00:00:00+00:00"},
    };
    for (const auto &field : fields) {
        for (const auto &direction : directions) {
            SCOPED_TRACE(std::string(field.name) + ", " + direction.name);
            QJsonObject written;
            {
                // Setting the value and writing it both have to happen in this zone, since a
                // QDateTime built from a date and a time alone means local time.
                const ScopedTimeZone writer(direction.writer);
                Draft draft = emptyQuickDraft();
                field.set(draft, QDateTime(day, direction.wallClock));
                written = draft.toJson();
            }
            // The time of day is gone: 23:30 is written as 00:00:00 of the same date. A writer in
            // UTC gives +00:00 for a day, unlike updatedAt, which ends in Z.
            EXPECT_EQ(field.written(written).toString(), QString::fromLatin1(direction.written));
            const ScopedTimeZone reader(direction.reader);
            EXPECT_EQ(field.get(Draft::fromJson(written)).date(), day);
        }
        // The first text is midnight of the 15th in Shanghai given in UTC, so it is read in that
        // zone. The second carries its offset and keeps its date even in New York, where the
        // instant falls on the 14th.
        const struct {
            const char *text;
            const char *reader;
        } earlier[] = {{"2026-12-14T16:00:00Z", "Asia/Shanghai"}, {"2026-12-15T00:00:00+08:00", "America/New_York"}};
        for (const auto &old : earlier) {
            SCOPED_TRACE(std::string(field.name) + ", " + old.text);
            const ScopedTimeZone reader(old.reader);
            Draft draft = emptyQuickDraft();
            field.set(draft, QDateTime(day, QTime(0, 0)));
            // Starting from a complete written draft and overwriting one member leaves the old
            // form of that day as the only difference.
            QJsonObject object = draft.toJson();
            const QString key = QString::fromLatin1(field.name);
            const QString text = QString::fromLatin1(old.text);
            // Attachment dates sit one level deeper, in an object keyed by file name, so the text
            // has to be wrapped before it replaces the member.
            if (key == QStringLiteral("pendingAttachmentDates"))
                object.insert(key, QJsonObject{{QStringLiteral("a.png"), text}});
            else
                object.insert(key, text);
            EXPECT_EQ(field.get(Draft::fromJson(object)).date(), day);
        }
    }
}

TEST(DraftRecords, FractionsOfASecondAreLostInTheFile)
{
    DraftStore::QuickInputDraft draft = emptyQuickDraft();
    // The writer drops the 250 ms, so reading succeeds; a fraction left in the file would be
    // refused, as the case with 12:00:00.500 in the next test shows.
    draft.updatedAt = noon.addMSecs(250);
    const DraftStore::QuickInputDraft readBack = DraftStore::QuickInputDraft::fromJson(draft.toJson());
    // A draft in memory can thus differ from its own saved copy by its time alone.
    EXPECT_NE(readBack, draft);
    EXPECT_EQ(readBack.updatedAt, noon);
}

TEST(DraftRecords, ReadingIsAllOrNothing)
{
    struct Case {
        const char *name;
        const char *json;
        bool reads;
    };
    // The refused rows each spoil one member of an otherwise readable draft, so a refusal points
    // at that member. Null is accepted for the optional members and the two optional maps but not
    // for text, and unknown members are ignored. The second row is used again by its index below,
    // so it has to keep its place.
    const Case quickCases[] = {
        {"minimal", R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T20:00:00+08:00"})",
         true},
        {"null maps and options",
         R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},"pendingAttachmentDates":null,
                        "pendingOriginalNames":null,"editingMemo":null,"selectedMood":null,
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         true},
        {"unknown members", R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},"future":{"x":1},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         true},
        {"no pendingAttachments", R"({"text":"","pendingAudioTranscripts":{},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"no selectedDate", R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},
                        "updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"null text", R"({"text":null,"pendingAttachments":[],"pendingAudioTranscripts":{},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a fraction of a second", R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},
                        "selectedDate":"2025-03-09T12:00:00.500Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a mood with a fraction",
         R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},"selectedMood":3.5,
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a number among the names", R"({"text":"","pendingAttachments":["a",1],"pendingAudioTranscripts":{},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a bad attachment date", R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},
                        "pendingAttachmentDates":{"a.png":"yesterday"},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a snapshot without transcripts", R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{},
                        "attachmentsSnapshotBeforeAI":{"attachments":[]},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a transcript without segments",
         R"({"text":"","pendingAttachments":[],"pendingAudioTranscripts":{"a.m4a":{"text":"x"}},
                        "selectedDate":"2025-03-09T12:00:00Z","updatedAt":"2025-03-09T12:00:00Z"})",
         false},
    };
    for (const Case &c : quickCases)
        EXPECT_EQ(reads<DraftStore::QuickInputDraft>(parsed(c.json)), c.reads) << c.name;

    // The same rule for focus drafts. A fault inside a nested value spoils the whole: a baseline
    // memo without a body refuses the draft, although the draft's own members are all there.
    const Case focusCases[] = {
        {"minimal",
         R"({"bodyText":"","tags":[],"attachments":[],"audioTranscripts":{},"updatedAt":"2025-03-09T12:00:00Z"})",
         true},
        {"a mood as text", R"({"bodyText":"","tags":[],"attachments":[],"audioTranscripts":{},"mood":"3",
                        "updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"a baseline without a body", R"({"bodyText":"","tags":[],"attachments":[],"audioTranscripts":{},
                        "baseMemo":{"seqNumber":1,"time":"09:00","tags":[],"pinned":false,"lockedOnTop":false,"attachments":[],
                                    "attachmentDescriptions":{},"originalNames":{},"audioTranscripts":{}},
                        "updatedAt":"2025-03-09T12:00:00Z"})",
         false},
        {"no tags", R"({"bodyText":"","attachments":[],"audioTranscripts":{},"updatedAt":"2025-03-09T12:00:00Z"})",
         false},
    };
    for (const Case &c : focusCases)
        EXPECT_EQ(reads<DraftStore::FocusMemoDraft>(parsed(c.json)), c.reads) << c.name;

    // Index 1 is the row with null maps and options. Being accepted isn't enough: the nulls have
    // to arrive as empty maps and an unset memo.
    const DraftStore::QuickInputDraft withoutMaps = DraftStore::QuickInputDraft::fromJson(parsed(quickCases[1].json));
    EXPECT_TRUE(withoutMaps.pendingAttachmentDates.isEmpty());
    EXPECT_TRUE(withoutMaps.pendingOriginalNames.isEmpty());
    EXPECT_FALSE(withoutMaps.editingMemo.has_value());
}

TEST(DraftRecords, EqualityComparesFieldsNotMapOrderOrRunTimeIdentity)
{
    DraftStore::QuickInputDraft a = fullQuickDraft();
    DraftStore::QuickInputDraft b = fullQuickDraft();
    // The two drafts were built with different memo ids, so the memo and its baseline are copied
    // across before comparing.
    b.editingMemo = a.editingMemo;
    // After the copy, this run-time id is the only difference left in the memo, and equality must
    // overlook it.
    b.editingMemo->id = QUuid::createUuid();
    b.editingMemoBaseline = a.editingMemoBaseline;
    EXPECT_EQ(a, b);
    // The same two names in reverse order: attachments are a list, so their order is part of the
    // draft.
    b.pendingAttachments = {QStringLiteral("b.m4a"), QStringLiteral("a.png")};
    EXPECT_NE(a, b);
}
