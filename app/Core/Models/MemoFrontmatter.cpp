/*
 * Turns a memo's header into a YAML mapping and back, and compares and hashes it. toYaml() passes
 * each field through a small insert helper that leaves absent or empty values out; fromYaml()
 * reads the same keys and fills every gap with the default that the omission stood for. Both
 * directions share the Key constants, so writer and reader cannot drift apart in spelling.
 * Equality and hashing cover the same fifteen fields through RecordEqualityKit, so a new field has
 * to be added to all four functions.
 */
#include "Core/Models/MemoFrontmatter.h"

#include "Core/Models/RecordEqualityKit.h"
#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

#include <functional>

namespace {

namespace Key {
// These are the names stored in memo files. Changing one makes existing files lose that field
// without an error, because fromYaml() ignores keys it does not know and treats the expected one
// as missing.
const QString schemaVersion = QStringLiteral("schema_version");
const QString memoId = QStringLiteral("id");
const QString createdAt = QStringLiteral("created_at");
const QString updatedAt = QStringLiteral("updated_at");
const QString source = QStringLiteral("source");
const QString sourceId = QStringLiteral("source_id");
const QString time = QStringLiteral("time");
const QString tags = QStringLiteral("tags");
const QString mood = QStringLiteral("mood");
const QString pinned = QStringLiteral("pinned");
const QString lockedOnTop = QStringLiteral("lock_on_top");
const QString attachments = QStringLiteral("attachments");
const QString attachmentDescriptions = QStringLiteral("attachment_descriptions");
const QString originalNames = QStringLiteral("original_names");
const QString audioTranscripts = QStringLiteral("audio_transcripts");
} // namespace Key

// Presence decides, not content: an empty string that is present is still written, and only an
// absent one leaves the key out.
void insertText(YamlNode &mapping, const QString &key, const std::optional<QString> &value)
{
    if (value)
        mapping.insert(key, YamlNode::text(*value));
}

// Zero is a value like any other here, so a mood of 0 is written and stays distinct from no mood.
void insertInteger(YamlNode &mapping, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        mapping.insert(key, YamlNode::integer(*value));
}

// A false flag leaves no key behind, which fromYaml() reads back as false.
void insertFlag(YamlNode &mapping, const QString &key, bool value)
{
    if (value)
        mapping.insert(key, YamlNode::boolean(true));
}

void insertList(YamlNode &mapping, const QString &key, const QStringList &texts)
{
    // No key is written for an empty list; fromYaml() turns the missing key into an empty list
    // again.
    if (texts.isEmpty())
        return;
    YamlNode list = YamlNode::sequence();
    for (const QString &text : texts)
        list.append(YamlNode::text(text));
    mapping.insert(key, std::move(list));
}

// A non-empty map as a nested mapping, each value through `toNode`.
template <typename Map, typename ToNode>
void insertMap(YamlNode &mapping, const QString &key, const Map &entries, ToNode toNode)
{
    if (entries.isEmpty())
        return;
    // Entries are written in the map's own key order, so the same map gives the same sequence of
    // inserts each time.
    YamlNode map = YamlNode::mapping();
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        map.insert(entry.key(), toNode(entry.value()));
    mapping.insert(key, std::move(map));
}

} // namespace

bool MemoFrontmatter::operator==(const MemoFrontmatter &other) const
{
    using RecordEqualityKit::equal;
    // Spelled out because QString's own == compares code units and would tell a composed "é" from
    // "e" plus a combining accent. The numbers are optionals compared directly: two absent moods
    // are equal, while an absent mood differs from 0.
    return schemaVersion == other.schemaVersion && equal(memoId, other.memoId) && equal(createdAt, other.createdAt)
        && equal(updatedAt, other.updatedAt) && equal(source, other.source) && equal(sourceId, other.sourceId)
        && equal(time, other.time) && equal(tags, other.tags) && mood == other.mood && pinned == other.pinned
        && lockedOnTop == other.lockedOnTop && equal(attachments, other.attachments)
        && equal(attachmentDescriptions, other.attachmentDescriptions) && equal(originalNames, other.originalNames)
        && equal(audioTranscripts, other.audioTranscripts);
}

// Texts, lists and maps must go through the kit's hash() rather than qHash(): headers that
// operator== calls equal could otherwise hash differently and be missed in a hash table.
size_t qHash(const MemoFrontmatter &frontmatter, size_t seed)
{
    using namespace RecordEqualityKit;
    // The position in this array matters, since combine() is not symmetric: it lets swapped
    // values, such as created_at and updated_at exchanged, lead to a different hash.
    const size_t fields[] = {
        hash(frontmatter.schemaVersion),     hash(frontmatter.memoId),
        hash(frontmatter.createdAt),         hash(frontmatter.updatedAt),
        hash(frontmatter.source),            hash(frontmatter.sourceId),
        hash(frontmatter.time),              hash(frontmatter.tags),
        hash(frontmatter.mood),              qHash(frontmatter.pinned),
        qHash(frontmatter.lockedOnTop),      hash(frontmatter.attachments),
        hash(frontmatter.attachmentDescriptions), hash(frontmatter.originalNames),
        hash(frontmatter.audioTranscripts),
    };
    size_t result = seed;
    for (const size_t field : fields)
        result = combine(result, field);
    return result;
}

YamlNode MemoFrontmatter::toYaml() const
{
    // The order of the calls below is the key order of the header, so a new field belongs at the
    // place where it should appear in the file.
    YamlNode mapping = YamlNode::mapping();
    insertInteger(mapping, Key::schemaVersion, schemaVersion);
    insertText(mapping, Key::memoId, memoId);
    insertText(mapping, Key::createdAt, createdAt);
    insertText(mapping, Key::updatedAt, updatedAt);
    insertText(mapping, Key::source, source);
    insertText(mapping, Key::sourceId, sourceId);
    mapping.insert(Key::time, YamlNode::text(time));
    insertList(mapping, Key::tags, tags);
    insertInteger(mapping, Key::mood, mood);
    insertFlag(mapping, Key::pinned, pinned);
    insertFlag(mapping, Key::lockedOnTop, lockedOnTop);
    insertList(mapping, Key::attachments, attachments);
    insertMap(mapping, Key::attachmentDescriptions, attachmentDescriptions, YamlNode::text);
    insertMap(mapping, Key::originalNames, originalNames, YamlNode::text);
    // mem_fn wraps the member function so that insertMap() can call it with a transcript as its
    // argument, just as it calls the static YamlNode::text with a string.
    insertMap(mapping, Key::audioTranscripts, audioTranscripts, std::mem_fn(&AudioTranscript::toYaml));
    return mapping;
}

MemoFrontmatter MemoFrontmatter::fromYaml(const YamlNode &document)
{
    // Nothing is caught in this function, so an exception from the decoder or from a transcript
    // leaves it at once and the caller gets a whole header or none.
    const YamlDecoder decoder(document);
    MemoFrontmatter header;
    header.schemaVersion = decoder.optionalInteger(Key::schemaVersion);
    header.memoId = decoder.optionalText(Key::memoId);
    header.createdAt = decoder.optionalText(Key::createdAt);
    header.updatedAt = decoder.optionalText(Key::updatedAt);
    header.source = decoder.optionalText(Key::source);
    header.sourceId = decoder.optionalText(Key::sourceId);
    // Falls back to the value the member initialiser has just set, "00:00", so that default is
    // kept in one place.
    header.time = decoder.optionalText(Key::time).value_or(header.time);
    header.tags = decoder.optionalTextList(Key::tags).value_or(QStringList());
    header.mood = decoder.optionalInteger(Key::mood);
    header.pinned = decoder.optionalBoolean(Key::pinned).value_or(false);
    header.lockedOnTop = decoder.optionalBoolean(Key::lockedOnTop).value_or(false);
    header.attachments = decoder.optionalTextList(Key::attachments).value_or(QStringList());
    header.attachmentDescriptions = decoder.optionalTextMap(Key::attachmentDescriptions).value_or(TextMap());
    header.originalNames = decoder.optionalTextMap(Key::originalNames).value_or(TextMap());
    // Without the key the map simply stays empty. Each entry is decoded by AudioTranscript itself,
    // and a name that came twice would keep its later transcript, as QMap::insert replaces.
    if (const auto transcripts = decoder.optionalMappingEntries(Key::audioTranscripts)) {
        for (const auto &[name, transcript] : *transcripts)
            header.audioTranscripts.insert(name, AudioTranscript::fromYaml(transcript));
    }
    return header;
}
