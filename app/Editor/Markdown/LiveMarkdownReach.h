#pragma once

#include "Core/TagParser.h"
#include "Editor/Markdown/LiveMarkdownStyle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// What of an editor's live styling reaches over line ends, found over the whole text in a
// few scans: the stretches where no tag is looked for (HTML tags, colour codes, code), the
// colour and font-size spans, and in the quick input the bold spans. Everything else of the
// styling is a matter of one line, so an edit restyles the lines it touched and those
// whose share of the reach it changed.
class LiveMarkdownReach {
public:
    // One match that may run over lines: its markers are the match outside its content.
    struct Span {
        enum class Kind { bold, color, fontSize };
        Kind kind = Kind::bold;
        qsizetype start = 0;
        qsizetype contentStart = 0;
        qsizetype contentEnd = 0;
        qsizetype end = 0;
        QColor color;      // colour spans
        double points = 0; // font-size spans, already held within the drawn sizes

        bool operator==(const Span &) const = default;
    };
    using Range = TagParser::TextRange;

    // A change of the text: `removed` units at `position` replaced by `added` units.
    struct Edit {
        qsizetype position = 0;
        qsizetype removed = 0;
        qsizetype added = 0;
    };

    LiveMarkdownReach() = default;
    static LiveMarkdownReach of(const QString &text, LiveMarkdownRules rules);

    // Where tags are not looked for, in order and apart.
    const QList<Range> &masks() const { return m_masks; }
    // Spans of each kind, in order; spans of one kind never overlap.
    const QList<Span> &spans(Span::Kind kind) const { return m_spans[int(kind)]; }
    // The masks and spans that meet [from, to).
    QList<Range> masksWithin(qsizetype from, qsizetype to) const;
    QList<Span> spansWithin(Span::Kind kind, qsizetype from, qsizetype to) const;

    // The stretches of the edited text whose styling may differ because the reach changed:
    // the places of the masks and spans of `before`, moved by `edit`, that `after` no longer
    // holds, and of those of `after` that are new.
    static QList<Range> changes(const LiveMarkdownReach &before, const LiveMarkdownReach &after, const Edit &edit);

private:
    QList<Range> m_masks;
    QList<Span> m_spans[3];
};
