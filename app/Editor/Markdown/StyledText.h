#pragma once

#include "Editor/Markdown/TextRange.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// How one stretch of styled text looks. Absent values leave the choice to whoever draws the
// text (its own font, size and colour).
struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool strikethrough = false;
    QString link; // the link target; empty when the stretch is no link
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    std::optional<double> fontSize; // points

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

struct StyledRun {
    qsizetype start = 0; // UTF-16 offset into the text
    qsizetype length = 0;
    TextStyle style;

    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

// Text with runs of styles: a value that can be built and compared without a display and
// drawn later by any widget. The runs are contiguous, cover the whole text, and two
// neighbouring runs never share a style.
class StyledText {
public:
    StyledText() = default;
    explicit StyledText(const QString &text, const TextStyle &style = {});

    const QString &text() const { return m_text; }
    const QList<StyledRun> &runs() const { return m_runs; }
    bool isEmpty() const { return m_text.isEmpty(); }

    void append(const QString &text, const TextStyle &style = {});
    void append(const StyledText &other);

    // Changes the style of every character in [start, start + length) with `change`.
    void restyle(qsizetype start, qsizetype length, const std::function<void(TextStyle &)> &change);
    // The same for many ranges in one pass over the runs, so that styling every search hit or
    // link of a long text costs its runs plus its ranges. The ranges must be in order of
    // location; a character covered by two of them is changed once.
    void restyle(const QList<TextRange> &ranges, const std::function<void(TextStyle &)> &change);
    void restyleAll(const std::function<void(TextStyle &)> &change);

    // The style of the character at `position` (a default style outside the text).
    TextStyle styleAt(qsizetype position) const;

    // The text of every run whose style passes `predicate`, in order (neighbouring runs joined).
    QStringList textsWhere(const std::function<bool(const TextStyle &)> &predicate) const;

    friend bool operator==(const StyledText &, const StyledText &) = default;

private:
    QString m_text;
    QList<StyledRun> m_runs;
};
