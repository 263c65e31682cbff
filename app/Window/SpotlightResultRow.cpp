/*
 * Draws a memo hit as an elided title over at most two wrapped lines of snippet, and works out the
 * height this takes at a given width. Measuring and painting both build a SnippetLayout afresh, so
 * the wrapping measured is the wrapping drawn when the widths agree. The title is worked out once,
 * in the constructor; heights are computed on demand, and a change of width makes the surrounding
 * layout ask for the hint again.
 */
#include "Window/SpotlightResultRow.h"

#include "DesignSystem/DS.h"
#include "Window/SpotlightSearchModel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

namespace {
constexpr int lineSpacing = 3;
constexpr int maxSnippetLines = 2;

QFont titleFont()
{
    return DS::Fonts::ui(13, QFont::Medium);
}

QFont snippetFont()
{
    return DS::Fonts::ui(11, QFont::Normal);
}

// The snippet's text with its hits formatted, laid out in at most two lines of `width`.
struct SnippetLayout {
    QTextLayout layout;
    int lineCount = 0;

    SnippetLayout(const QString &snippet, int width)
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const SpotlightSearchModel::SnippetPart &part : SpotlightSearchModel::highlightedSnippet(snippet)) {
            if (part.highlighted) {
                QTextCharFormat format;
                format.setForeground(DS::Colors::accent());
                format.setFontWeight(QFont::DemiBold);
                // The range starts where the text gathered so far ends: in "a >>>b<<< c" the hit
                // "b" gets start 2 and length 1.
                formats.append({int(text.size()), int(part.text.size()), format});
            }
            text += part.text;
        }
        // One paragraph: a line break of the snippet is a space here, so that the hit stays
        // within the row's two lines.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
            text.replace(lineBreak, QLatin1Char(' '));
        layout.setText(text);
        layout.setFont(snippetFont());
        layout.setFormats(formats);
        layout.beginLayout();
        qreal y = 0;
        // Text past the second line gets no QTextLine, so it is neither measured nor drawn.
        while (lineCount < maxSnippetLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++lineCount;
        }
        layout.endLayout();
    }

    int height() const
    {
        int total = 0;
        // Each line is rounded up on its own, so the total is not less than the lines need: two
        // lines of 13.4 give 28, not 26.8.
        for (int i = 0; i < lineCount; ++i)
            total += qCeil(layout.lineAt(i).height());
        return total;
    }
};
} // namespace

SpotlightResultRow::SpotlightResultRow(const SearchIndex::SearchResult &hit, QWidget *parent)
    : SpotlightRow(parent), m_hit(hit), m_title(SpotlightSearchModel::title(hit))
{
    setAccessibleName(m_title);
}

int SpotlightResultRow::snippetHeight(int width) const
{
    return m_hit.snippet.isEmpty() ? 0 : SnippetLayout(m_hit.snippet, width).height();
}

QSize SpotlightResultRow::sizeHint() const
{
    const int rowWidth = width() > 0 ? width() : preferredWidth;
    return QSize(rowWidth, heightForWidth(rowWidth));
}

void SpotlightResultRow::resizeEvent(QResizeEvent *event)
{
    SpotlightRow::resizeEvent(event);
    // The hint depends on the width alone, so a change of height by itself needs no new layout
    // pass.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

int SpotlightResultRow::heightForWidth(int rowWidth) const
{
    // At a row width of 720 the snippet wraps at 720 - 18 - 18 = 684, the same width
    // paintContent() gets. A row narrower than its padding is measured at width 1.
    const int snippet = snippetHeight(std::max(1, rowWidth - padding().left() - padding().right()));
    const int height = QFontMetrics(titleFont()).height() + (snippet > 0 ? lineSpacing + snippet : 0);
    return height + padding().top() + padding().bottom();
}

QColor SpotlightResultRow::background(bool selected) const
{
    return selected ? DS::Colors::withOpacity(DS::Colors::accent(), 0.12) : QColor(Qt::transparent);
}

void SpotlightResultRow::paintContent(QPainter &painter, const QRect &content) const
{
    const QFontMetrics titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(DS::Colors::primaryText());
    painter.drawText(QRect(content.left(), content.top(), content.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(m_title, Qt::ElideRight, content.width()));
    if (m_hit.snippet.isEmpty())
        return;
    painter.setPen(DS::Colors::secondaryText());
    SnippetLayout snippet(m_hit.snippet, content.width());
    snippet.layout.draw(&painter, QPointF(content.left(), content.top() + titleMetrics.height() + lineSpacing));
}
