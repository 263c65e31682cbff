#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QWidget>
#include <optional>

class DSUnfoldBox;
class QLabel;
class QAbstractButton;

// A transcript under an audio player: a "转文字" disclosure and, once opened, the
// transcript's text with the segment being played marked, unfolding and folding along the
// design's animation. Collapsed at first. The two
// computations it draws from are pure and public.
class AudioTranscriptText : public QWidget {
    Q_OBJECT
public:
    // The transcript's text with the playing segment's span; no span when none plays.
    struct Highlight {
        QString text;
        qsizetype start = -1;
        qsizetype length = 0;

        bool operator==(const Highlight &) const = default;
    };

    explicit AudioTranscriptText(QWidget *parent = nullptr);

    // The segment playing at `currentTime`: the first whose span (at least 0.35 s long)
    // holds it, else the last one that has started; none without a time, segments, or a
    // started segment.
    static std::optional<int> activeSegmentIndex(const AudioTranscript &transcript, std::optional<double> currentTime);
    // The segments' texts joined, with the active one's span; the transcript's own text,
    // unmarked, when the joined texts are empty.
    static Highlight highlightedText(const AudioTranscript &transcript, std::optional<double> currentTime);

    // `currentTime` is present only while this transcript's file is the player's current one.
    void setTranscript(const AudioTranscript &transcript, std::optional<double> currentTime);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    QAbstractButton *toggleButton() const { return m_toggle; }
    QLabel *textLabel() const { return m_text; }
    // The box the text unfolds in.
    DSUnfoldBox *textBox() const { return m_fold; }

private:
    void render();

    AudioTranscript m_transcript;
    std::optional<double> m_currentTime;
    bool m_expanded = false;
    QAbstractButton *m_toggle;
    QLabel *m_text;
    DSUnfoldBox *m_fold;
};
