#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

class JsonDecoder;
class YamlDecoder;
class YamlNode;

// One timed piece of a transcript. `id` is a run-time identity only: never stored,
// new on every construction or decoding, and not part of equality.
struct AudioTranscriptSegment {
    QUuid id = QUuid::createUuid();
    QString text;
    double start = 0;
    double duration = 0;

    AudioTranscriptSegment() = default;
    AudioTranscriptSegment(QString text, double start, double duration);

    // start + max(duration, 0.35): every segment lasts at least 0.35 s for playback tracking.
    double end() const;

    // Text under canonical equivalence, then the two times.
    bool operator==(const AudioTranscriptSegment &other) const;

    // Keyed form, the same in YAML and JSON: "text", "start", "duration", all required.
    QJsonObject toJson() const;
    static AudioTranscriptSegment fromJson(const QJsonObject &object); // throws DecodingError
    static AudioTranscriptSegment fromJson(const JsonDecoder &decoder); // throws DecodingError
    YamlNode toYaml() const;
    static AudioTranscriptSegment fromYaml(const YamlDecoder &decoder); // throws DecodingError
};
size_t qHash(const AudioTranscriptSegment &segment, size_t seed = 0);

// The recognised text of an audio attachment and its timed pieces.
struct AudioTranscript {
    QString text;
    QList<AudioTranscriptSegment> segments;

    // True when the text is blank or there are no segments.
    bool isEmpty() const;

    bool operator==(const AudioTranscript &other) const;

    // Keyed form: "text", then "segments" (an empty list too); both required.
    QJsonObject toJson() const;
    static AudioTranscript fromJson(const QJsonObject &object); // throws DecodingError
    static AudioTranscript fromJson(const JsonDecoder &decoder); // throws DecodingError
    YamlNode toYaml() const;
    static AudioTranscript fromYaml(const YamlDecoder &decoder); // throws DecodingError
};
size_t qHash(const AudioTranscript &transcript, size_t seed = 0);
