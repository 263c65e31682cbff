/*
 * Gives transcripts and their timed segments equality, hashing, and a keyed form in JSON and YAML.
 * A transcript handles its own text and hands each list item to the matching segment method, in
 * list order. Decoding throws through both levels, so one bad segment fails the whole transcript.
 * Equality and hashing both go through RecordEqualityKit and must cover the same fields.
 */
#include "Core/Models/AudioTranscript.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Models/JsonDecoder.h"
#include "Core/Models/RecordEqualityKit.h"
#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlNode.h"

#include <QJsonArray>
#include <algorithm>

namespace {
// The JSON and YAML methods share these keys for writing and reading, which keeps the two forms
// alike. Changing one would make data already stored under the old key unreadable, as the keys are
// required.
const QString textKey = QStringLiteral("text");
const QString startKey = QStringLiteral("start");
const QString durationKey = QStringLiteral("duration");
const QString segmentsKey = QStringLiteral("segments");

// The shortest time a segment counts as playing, so that the transcript view can follow
// even pieces the recogniser gave no length.
constexpr double minimumPlayingDuration = 0.35;
} // namespace

AudioTranscriptSegment::AudioTranscriptSegment(QString textValue, double startValue, double durationValue)
    : text(std::move(textValue)), start(startValue), duration(durationValue)
{
}

// A segment starting at 2 with duration 0 ends at 2.35, and one with duration 1 ends at 3. The
// stored duration itself is not changed.
double AudioTranscriptSegment::end() const
{
    return start + std::max(duration, minimumPlayingDuration);
}

// The id is left out, since decoding gives a segment a new one and a stored copy would otherwise
// never equal its source.
bool AudioTranscriptSegment::operator==(const AudioTranscriptSegment &other) const
{
    return RecordEqualityKit::equal(text, other.text) && RecordEqualityKit::equal(start, other.start)
        && RecordEqualityKit::equal(duration, other.duration);
}

QJsonObject AudioTranscriptSegment::toJson() const
{
    return QJsonObject{{textKey, text}, {startKey, start}, {durationKey, duration}};
}

AudioTranscriptSegment AudioTranscriptSegment::fromJson(const QJsonObject &object)
{
    return fromJson(JsonDecoder(object));
}

AudioTranscriptSegment AudioTranscriptSegment::fromJson(const JsonDecoder &decoder)
{
    // C++ does not fix the order in which these arguments are evaluated, so with several bad
    // fields it is open which one the error names.
    return AudioTranscriptSegment(decoder.text(textKey), decoder.real(startKey), decoder.real(durationKey));
}

YamlNode AudioTranscriptSegment::toYaml() const
{
    YamlNode node = YamlNode::mapping();
    node.insert(textKey, YamlNode::text(text));
    node.insert(startKey, YamlNode::real(start));
    node.insert(durationKey, YamlNode::real(duration));
    return node;
}

AudioTranscriptSegment AudioTranscriptSegment::fromYaml(const YamlDecoder &decoder)
{
    return AudioTranscriptSegment(decoder.text(textKey), decoder.real(startKey), decoder.real(durationKey));
}

// Uses the kit's own hash rather than Qt's for the text, to agree with the kit's equality: texts
// that compare equal must hash alike.
size_t qHash(const AudioTranscriptSegment &segment, size_t seed)
{
    using namespace RecordEqualityKit;
    return combine(combine(combine(seed, hash(segment.text)), hash(segment.start)), hash(segment.duration));
}

bool AudioTranscript::isEmpty() const
{
    // Text alone is not enough: a transcript with words but no timed pieces counts as empty.
    return TextKit::isBlank(text) || segments.isEmpty();
}

bool AudioTranscript::operator==(const AudioTranscript &other) const
{
    return RecordEqualityKit::equal(text, other.text) && segments == other.segments;
}

QJsonObject AudioTranscript::toJson() const
{
    // Stays an empty array when there are no segments and is still written, because reading
    // requires the key.
    QJsonArray segmentArray;
    for (const AudioTranscriptSegment &segment : segments)
        segmentArray.append(segment.toJson());
    return QJsonObject{{textKey, text}, {segmentsKey, segmentArray}};
}

AudioTranscript AudioTranscript::fromJson(const QJsonObject &object)
{
    return fromJson(JsonDecoder(object));
}

AudioTranscript AudioTranscript::fromJson(const JsonDecoder &decoder)
{
    AudioTranscript transcript;
    transcript.text = decoder.text(textKey);
    // An exception here discards the segments gathered so far along with the local transcript.
    for (const JsonDecoder &segment : decoder.objectList(segmentsKey))
        transcript.segments.append(AudioTranscriptSegment::fromJson(segment));
    return transcript;
}

YamlNode AudioTranscript::toYaml() const
{
    YamlNode segmentList = YamlNode::sequence();
    for (const AudioTranscriptSegment &segment : segments)
        segmentList.append(segment.toYaml());
    YamlNode node = YamlNode::mapping();
    node.insert(textKey, YamlNode::text(text));
    // The list is moved into the mapping and must not be used after this.
    node.insert(segmentsKey, std::move(segmentList));
    return node;
}

AudioTranscript AudioTranscript::fromYaml(const YamlDecoder &decoder)
{
    AudioTranscript transcript;
    transcript.text = decoder.text(textKey);
    for (const YamlDecoder &segment : decoder.mappingList(segmentsKey))
        transcript.segments.append(AudioTranscriptSegment::fromYaml(segment));
    return transcript;
}

size_t qHash(const AudioTranscript &transcript, size_t seed)
{
    using namespace RecordEqualityKit;
    // Starts from the text and folds in the segments one by one. Their ids stay out because the
    // segment hash ignores them, in line with the equality above.
    size_t result = combine(seed, hash(transcript.text));
    for (const AudioTranscriptSegment &segment : transcript.segments)
        result = combine(result, qHash(segment));
    return result;
}
