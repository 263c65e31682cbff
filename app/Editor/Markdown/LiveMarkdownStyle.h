#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The two rule sets of live styling.
enum class LiveMarkdownRules {
    QuickInput,  // bold from the shared bold spans, which may run over lines; colour spans change the colour only
    FocusEditor, // bold within one line; colour spans are also medium weight
};

// The look of one stretch of an editor's text under live styling, in roles the view turns
// into fonts and colours of its theme. Display only: the text itself never changes.
struct LiveMarkdownStyle {
    enum class Face { Body, Italic, Monospace, Hidden };
    enum class Weight { Regular, Medium, Bold };
    enum class Foreground { Primary, Tag, Dimmed, Clear, Custom };
    enum class Background { None, Tag, Control };

    Face face = Face::Body;
    Weight weight = Weight::Regular;
    std::optional<double> points; // a font-size span's size; the body size otherwise
    Foreground foreground = Foreground::Primary;
    Background background = Background::None;
    QColor color; // for Foreground::Custom
    QString tag;  // for the Tag roles

    bool operator==(const LiveMarkdownStyle &) const = default;
};

struct LiveMarkdownStyleRun {
    qsizetype start = 0;
    qsizetype length = 0;
    LiveMarkdownStyle style;

    qsizetype end() const { return start + length; }
    bool operator==(const LiveMarkdownStyleRun &) const = default;
};
