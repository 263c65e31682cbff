#pragma once

#include "Editor/Markdown/StyledText.h"

#include <QFont>
#include <QTextLayout>
#include <memory>

class QPainter;

// Styled text laid out for one width with QTextLayout. The same object measures and draws,
// so a text is always exactly as tall as it was measured. Line spacing is the extra space
// between two lines of the text; "\n" breaks the line.
class StyledTextLayout {
public:
    StyledTextLayout(const StyledText &text, const QFont &font, qreal lineSpacing);
    StyledTextLayout(const StyledTextLayout &) = delete;
    StyledTextLayout &operator=(const StyledTextLayout &) = delete;

    // Lays the text out to `width` and gives its height (0 for an empty text).
    qreal layout(qreal width);
    qreal height() const { return m_height; }
    // The widest line as laid out.
    qreal naturalWidth() const;
    int lineCount() const;
    // The height of the first line (the font's line height for an empty text).
    qreal firstLineHeight() const;

    void draw(QPainter *painter, QPointF origin) const;
    // The link under `point` (relative to the text's origin), or an empty text.
    QString linkAt(QPointF point) const;

    const StyledText &styledText() const { return m_styled; }
    const QFont &font() const { return m_font; }
    qreal lineSpacing() const { return m_lineSpacing; }

private:
    void drawStrikeLines(QPainter *painter, QPointF origin) const;

    StyledText m_styled;
    QFont m_font;
    qreal m_lineSpacing;
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
};

using StyledTextLayoutPtr = std::shared_ptr<StyledTextLayout>;
