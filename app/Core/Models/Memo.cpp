/*
 * Converts memos between the in-memory record, the header with a body, and JSON, and compares and
 * hashes them. Some fields live in an extras block that copies of a memo may share; the setters
 * create or detach it through setExtra() and editExtras(), which is why both readers go through
 * the setters. Another stored field would have to be taken into fromFrontmatter(), frontmatter(),
 * toJson(), fromJson() and the comparison, while qHash() takes its header fields from
 * frontmatter().
 */
#include "Core/Models/Memo.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Models/JsonDecoder.h"
#include "Core/Models/RecordEqualityKit.h"

#include <QJsonArray>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

namespace Key {
// toJson() and fromJson() share these names. After a change, JSON written earlier would silently
// lose an optional field and fail to decode for a required one.
const QString memoId = QStringLiteral("memoId");
const QString schemaVersion = QStringLiteral("schemaVersion");
const QString createdAt = QStringLiteral("createdAt");
const QString updatedAt = QStringLiteral("updatedAt");
const QString source = QStringLiteral("source");
const QString sourceId = QStringLiteral("sourceId");
const QString seqNumber = QStringLiteral("seqNumber");
const QString time = QStringLiteral("time");
const QString tags = QStringLiteral("tags");
const QString mood = QStringLiteral("mood");
const QString pinned = QStringLiteral("pinned");
const QString lockedOnTop = QStringLiteral("lockedOnTop");
const QString body = QStringLiteral("body");
const QString attachments = QStringLiteral("attachments");
const QString attachmentDescriptions = QStringLiteral("attachmentDescriptions");
const QString originalNames = QStringLiteral("originalNames");
const QString audioTranscripts = QStringLiteral("audioTranscripts");
} // namespace Key

// Matched as a whole tag in isExcludedFromTimeline(); unlike the roots below, it does not cover
// tags beneath it.
const QString notesImportTag = QStringLiteral("_notes_import");
const QString hiddenTag = QStringLiteral("_hidden");

// Collections kept apart from the journal: a root tag or any tag below it.
const QStringList excludedRoots = {QStringLiteral("备忘录"), QStringLiteral("个人专栏"), QStringLiteral("得到大脑")};

// The zone of the first timestamp written by this process; later changes of the system
// zone do not move the offsets of new timestamps.
const QTimeZone &timestampZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

// Writes Z for zero, otherwise sign, hours and minutes: 28800 gives +08:00 and -12600 gives
// -03:30. The sign is split off first, so that the divisions work on a positive number.
QString offsetText(int offsetSeconds)
{
    if (offsetSeconds == 0)
        return QStringLiteral("Z");
    const int magnitude = std::abs(offsetSeconds);
    QString text = QStringLiteral("%1%2:%3")
                       .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                       .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    // Offsets with odd seconds get a third part: 29143 becomes +08:05:43. A timestamp ending this
    // way is too long for HeaderText's compact form and is kept there as a string.
    if (magnitude % 60 != 0)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

template <typename Value>
void insertOptional(QJsonObject &object, const QString &key, const std::optional<Value> &value)
{
    // An absent value leaves its key out instead of writing null; JsonDecoder reads both as
    // absent.
    if (value)
        object.insert(key, *value);
}

// Needed beside the template, because deducing its Value does not consider HeaderText's conversion
// to std::optional. The same holds for HeaderNumber below.
void insertOptional(QJsonObject &object, const QString &key, const HeaderText &value)
{
    if (value)
        object.insert(key, *value);
}

void insertOptional(QJsonObject &object, const QString &key, const HeaderNumber &value)
{
    if (value)
        object.insert(key, *value);
}

// Canonical equivalence of two header texts. The compact forms are ASCII in a fixed shape,
// for which it is plain equality; only other texts are made and compared as strings.
bool equalText(const HeaderText &a, const HeaderText &b)
{
    // An absent text is not compact either, so presence is tested first; otherwise each comparison
    // with an absent field would take the slower way.
    if ((a && !a.isCompact()) || (b && !b.isCompact()))
        return RecordEqualityKit::equal(a.toOptional(), b.toOptional());
    return a == b;
}

// A map as a JSON object, each value through `toValue`.
template <typename Map, typename ToValue>
QJsonObject mapJson(const Map &map, ToValue toValue)
{
    QJsonObject object;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        object.insert(entry.key(), toValue(entry.value()));
    return object;
}

// Gives mapJson() a function to pass for plain texts, since a converting constructor cannot be
// passed as one.
QJsonValue textJson(const QString &text)
{
    return text;
}

// For the source id absence means no value, so a present but empty text still counts as something
// to store; for the lists and maps below, empty and absent are the same.
bool isAbsent(const HeaderText &text)
{
    return !text;
}

template <typename Container>
bool isAbsent(const Container &container)
{
    return container.isEmpty();
}

} // namespace

const Memo::Extras &Memo::noExtras()
{
    // Built on the first call and shared by the whole process, so it is handed out as const.
    static const Extras none;
    return none;
}

Memo::Extras &Memo::editExtras()
{
    // A block comes into being on the first write. Calling this merely to read would allocate one
    // or split a shared one for nothing.
    if (!m_extras)
        m_extras = new Extras;
    return *m_extras; // the non-const access copies a block other memos share
}

// Leaves a memo without extras without a block when the new value is absent too.
template <typename Value>
void Memo::setExtra(Value Extras::*field, Value value)
{
    // Both sides must be absent to skip the write: clearing a field that holds something has to go
    // through. The block then stays, even if nothing is left in it, which equalExtras() allows
    // for.
    if (isAbsent(value) && isAbsent(extras().*field))
        return;
    editExtras().*field = std::move(value);
}

// Like the setters below, takes its argument by value, so a caller can move a temporary all the
// way into the block without a copy.
void Memo::setSourceId(HeaderText sourceId)
{
    setExtra(&Extras::sourceId, std::move(sourceId));
}

void Memo::setAttachments(QStringList attachments)
{
    setExtra(&Extras::attachments, std::move(attachments));
}

void Memo::setAttachmentDescriptions(TextMap descriptions)
{
    setExtra(&Extras::attachmentDescriptions, std::move(descriptions));
}

void Memo::setOriginalNames(TextMap originalNames)
{
    setExtra(&Extras::originalNames, std::move(originalNames));
}

void Memo::setAudioTranscripts(TranscriptMap transcripts)
{
    setExtra(&Extras::audioTranscripts, std::move(transcripts));
}

// Sets just the number and the current time; the id and the timestamps stay absent until a caller
// fills them in.
Memo Memo::empty(int seqNumber)
{
    Memo memo;
    memo.seqNumber = seqNumber;
    memo.time = currentTimeString();
    return memo;
}

QString Memo::makeMemoId()
{
    // Lower case and no dashes, because HeaderText packs the 32 digits in that form alone;
    // otherwise each id would need a string of its own.
    return QStringLiteral("memo_") + TextKit::newUuidText().toLower().remove(QLatin1Char('-'));
}

QString Memo::isoTimestamp(const QDateTime &instant)
{
    return isoTimestamp(instant, timestampZone());
}

QString Memo::isoTimestamp(const QDateTime &instant, const QTimeZone &zone)
{
    // The offset is read from the converted instant, not from the zone as such, so in a zone with
    // summer time a January and a July timestamp each get their own. Fractions of a second are
    // dropped.
    const QDateTime local = instant.toTimeZone(zone);
    return DateKit::dayText(local.date()) + QLatin1Char('T') + local.time().toString(QStringLiteral("HH:mm:ss"))
        + offsetText(local.offsetFromUtc());
}

QString Memo::timeString(const QDateTime &instant)
{
    return DateFormatters::timeOnly().string(instant);
}

QString Memo::currentTimeString()
{
    return timeString(QDateTime::currentDateTime());
}

Memo Memo::fromFrontmatter(const MemoFrontmatter &frontmatter, const QString &body, int seqNumber)
{
    // Hands fresh copies to the overload below, which may move from them, so the caller's header
    // and body stay as they were. Passing the arguments on directly would call this same function
    // again.
    return fromFrontmatter(MemoFrontmatter(frontmatter), QString(body), seqNumber);
}

Memo Memo::fromFrontmatter(MemoFrontmatter &&frontmatter, QString &&body, int seqNumber)
{
    // Moves texts, lists and maps out of the header and the body, so a caller must not rely on
    // their contents afterwards. The number comes from the caller, as the header does not carry
    // it.
    Memo memo;
    memo.memoId = frontmatter.memoId;
    memo.schemaVersion = frontmatter.schemaVersion;
    memo.createdAt = frontmatter.createdAt;
    memo.updatedAt = frontmatter.updatedAt;
    memo.source = std::move(frontmatter.source);
    memo.setSourceId(frontmatter.sourceId);
    memo.seqNumber = seqNumber;
    memo.time = std::move(frontmatter.time);
    memo.tags = std::move(frontmatter.tags);
    memo.mood = frontmatter.mood;
    memo.pinned = frontmatter.pinned;
    memo.lockedOnTop = frontmatter.lockedOnTop;
    memo.body = std::move(body);
    // With an empty list or map the setter does nothing on this new memo, so one without any
    // extras ends up without a block.
    memo.setAttachments(std::move(frontmatter.attachments));
    memo.setAttachmentDescriptions(std::move(frontmatter.attachmentDescriptions));
    memo.setOriginalNames(std::move(frontmatter.originalNames));
    memo.setAudioTranscripts(std::move(frontmatter.audioTranscripts));
    return memo;
}

MemoFrontmatter Memo::frontmatter() const
{
    // Leaves out the number and the body. Compact ids and timestamps are built as new strings on
    // each call, so a loop over many memos is better served by the fields themselves.
    MemoFrontmatter header;
    header.schemaVersion = schemaVersion.toOptional();
    header.memoId = memoId.toOptional();
    header.createdAt = createdAt.toOptional();
    header.updatedAt = updatedAt.toOptional();
    header.source = source;
    header.sourceId = sourceId().toOptional();
    header.time = time;
    header.tags = tags;
    header.mood = mood.toOptional();
    header.pinned = pinned;
    header.lockedOnTop = lockedOnTop;
    header.attachments = attachments();
    header.attachmentDescriptions = attachmentDescriptions();
    header.originalNames = originalNames();
    header.audioTranscripts = audioTranscripts();
    return header;
}

bool Memo::isExcludedFromTimeline() const
{
    for (const QString &tag : tags) {
        if (tag == notesImportTag)
            return true;
        for (const QString &root : excludedRoots) {
            // The slash is part of the prefix, so that a tag which merely begins with the same
            // characters as a root stays in the timeline; the root itself needs the separate
            // comparison.
            if (tag == root || tag.startsWith(root + QLatin1Char('/')))
                return true;
        }
    }
    return false;
}

bool Memo::isEmpty() const
{
    // Tags, mood and the other fields do not count: a memo with a mood but a blank body and no
    // attachments is empty.
    return TextKit::isBlank(body) && attachments().isEmpty();
}

bool Memo::isHidden() const
{
    // The whole tag must match; a tag below it does not hide the memo.
    return tags.contains(hiddenTag);
}

// The stored header (as MemoFrontmatter compares it) plus the number and the body; the
// header is compared before the body, whose canonical comparison is the costly one.
bool Memo::operator==(const Memo &other) const
{
    using RecordEqualityKit::equal;
    // The chain stops at the first difference, so the number and the schema version, plain integer
    // comparisons, settle many cases before a text is looked at.
    return seqNumber == other.seqNumber && schemaVersion == other.schemaVersion && equalText(memoId, other.memoId)
        && equalText(createdAt, other.createdAt) && equalText(updatedAt, other.updatedAt) && equal(source, other.source)
        && equal(time, other.time) && equal(tags, other.tags) && mood == other.mood && pinned == other.pinned
        && lockedOnTop == other.lockedOnTop && equalExtras(other) && equal(body, other.body);
}

// Copies that still share one block (or both have none) are equal without a look inside.
bool Memo::equalExtras(const Memo &other) const
{
    using RecordEqualityKit::equal;
    if (m_extras == other.m_extras)
        return true;
    // Different blocks can still be equal: a memo whose attachments were set and then cleared
    // keeps a block of empty fields and equals one that never had a block.
    const Extras &mine = extras();
    const Extras &theirs = other.extras();
    return equalText(mine.sourceId, theirs.sourceId) && equal(mine.attachments, theirs.attachments)
        && equal(mine.attachmentDescriptions, theirs.attachmentDescriptions)
        && equal(mine.originalNames, theirs.originalNames) && equal(mine.audioTranscripts, theirs.audioTranscripts);
}

size_t qHash(const Memo &memo, size_t seed)
{
    using namespace RecordEqualityKit;
    // Covers the parts that operator== compares, since equal memos must hash alike. The body goes
    // through RecordEqualityKit's hash() rather than Qt's, because bodies that are canonically
    // equal may differ in their characters.
    size_t result = qHash(memo.frontmatter(), seed);
    result = combine(result, qHash(memo.seqNumber));
    return combine(result, hash(memo.body));
}

QJsonObject Memo::toJson() const
{
    // Optional fields are left out when absent, but the others are written even when empty or
    // false, because fromJson() reads them as required and throws if a key is missing.
    QJsonObject object;
    insertOptional(object, Key::memoId, memoId);
    insertOptional(object, Key::schemaVersion, schemaVersion);
    insertOptional(object, Key::createdAt, createdAt);
    insertOptional(object, Key::updatedAt, updatedAt);
    insertOptional(object, Key::source, source);
    insertOptional(object, Key::sourceId, sourceId());
    object.insert(Key::seqNumber, seqNumber);
    object.insert(Key::time, time);
    object.insert(Key::tags, QJsonArray::fromStringList(tags));
    insertOptional(object, Key::mood, mood);
    object.insert(Key::pinned, pinned);
    object.insert(Key::lockedOnTop, lockedOnTop);
    object.insert(Key::body, body);
    object.insert(Key::attachments, QJsonArray::fromStringList(attachments()));
    // Map keys become JSON keys unchanged; an empty map is written as an empty object.
    object.insert(Key::attachmentDescriptions, mapJson(attachmentDescriptions(), textJson));
    object.insert(Key::originalNames, mapJson(originalNames(), textJson));
    object.insert(Key::audioTranscripts, mapJson(audioTranscripts(), std::mem_fn(&AudioTranscript::toJson)));
    return object;
}

Memo Memo::fromJson(const QJsonObject &object)
{
    // Starts at the root with an empty path, so errors name the keys directly. The first bad or
    // missing field throws, and no half-filled memo is returned.
    const JsonDecoder decoder(object);
    Memo memo;
    memo.memoId = decoder.optionalText(Key::memoId);
    memo.schemaVersion = decoder.optionalInteger(Key::schemaVersion);
    memo.createdAt = decoder.optionalText(Key::createdAt);
    memo.updatedAt = decoder.optionalText(Key::updatedAt);
    memo.source = decoder.optionalText(Key::source);
    memo.setSourceId(decoder.optionalText(Key::sourceId));
    const qint64 seqNumber = decoder.integer(Key::seqNumber);
    // Read as 64 bits and checked before narrowing: 3000000000 exceeds the largest int,
    // 2147483647, and is reported as a type mismatch instead of turning into another number.
    if (seqNumber < std::numeric_limits<int>::min() || seqNumber > std::numeric_limits<int>::max())
        throw DecodingError::typeMismatch(Key::seqNumber, DecodingError::Expected::integer);
    memo.seqNumber = static_cast<int>(seqNumber);
    memo.time = decoder.text(Key::time);
    memo.tags = decoder.textList(Key::tags);
    memo.mood = decoder.optionalInteger(Key::mood);
    memo.pinned = decoder.boolean(Key::pinned);
    memo.lockedOnTop = decoder.boolean(Key::lockedOnTop);
    memo.body = decoder.text(Key::body);
    memo.setAttachments(decoder.textList(Key::attachments));
    memo.setAttachmentDescriptions(decoder.textMap(Key::attachmentDescriptions));
    memo.setOriginalNames(decoder.textMap(Key::originalNames));
    TranscriptMap transcripts;
    // Each decoder already carries the path with its file name, so an error inside a transcript
    // names the entry it came from.
    for (const auto &[name, transcript] : decoder.objectEntries(Key::audioTranscripts))
        transcripts.insert(name, AudioTranscript::fromJson(transcript));
    // Stored once after the loop, so the block is touched a single time, and not at all when there
    // are no transcripts and no other extras.
    memo.setAudioTranscripts(std::move(transcripts));
    return memo;
}
