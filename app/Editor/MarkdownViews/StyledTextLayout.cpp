#include "Editor/MarkdownViews/StyledTextLayout.h"

#include "DesignSystem/DSFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

QTextCharFormat charFormat(const TextStyle &style, const QFont &font)
{
    QTextCharFormat format;
    if (style.bold && font.weight() < QFont::Bold)
        format.setFontWeight(QFont::Bold);
    if (style.italic)
        format.setFontItalic(true);
    if (style.code)
        format.setFontFamilies(DS::Fonts::mono(font.pointSizeF()).families());
    if (style.foreground)
        format.setForeground(*style.foreground);
    if (style.background)
        format.setBackground(*style.background);
    if (style.fontSize)
        format.setFontPointSize(*style.fontSize * 72.0 / 96.0);
    return format;
}

// A y that puts a line `thickness` tall (in device pixels, rounded) on whole device pixels,
// so that a thin line is drawn crisp rather than spread faint over two rows.
std::pair<qreal, qreal> snappedLine(const QPainter &painter, qreal y, qreal thickness)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m22() <= 0)
        return {y - thickness / 2, thickness};
    const qreal scale = device.m22();
    const qreal deviceThickness = std::max<qreal>(1, std::round(thickness * scale));
    const qreal deviceTop = std::round((y * scale + device.dy()) - deviceThickness / 2);
    return {(deviceTop - device.dy()) / scale, deviceThickness / scale};
}

} // namespace

StyledTextLayout::StyledTextLayout(const StyledText &text, const QFont &font, qreal lineSpacing)
    : m_styled(text)
    , m_font(font)
    , m_lineSpacing(lineSpacing)
    , m_layout(std::make_unique<QTextLayout>())
{
    // Same length as "\n", so run offsets stay valid.
    QString shown = text.text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout->setText(shown);
    m_layout->setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const StyledRun &run : text.runs())
        formats.append({int(run.start), int(run.length), charFormat(run.style, font)});
    m_layout->setFormats(formats);
}

qreal StyledTextLayout::layout(qreal width)
{
    m_layout->clearLayout();
    m_height = 0;
    if (m_styled.isEmpty())
        return 0;
    m_layout->beginLayout();
    qreal y = 0;
    bool first = true;
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax<qreal>(width, 1));
        if (!first)
            y += m_lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    m_layout->endLayout();
    m_height = y;
    return m_height;
}

qreal StyledTextLayout::naturalWidth() const
{
    qreal widest = 0;
    for (int i = 0; i < m_layout->lineCount(); ++i)
        widest = qMax(widest, m_layout->lineAt(i).naturalTextWidth());
    return widest;
}

int StyledTextLayout::lineCount() const
{
    return m_layout->lineCount();
}

qreal StyledTextLayout::firstLineHeight() const
{
    if (m_layout->lineCount() > 0)
        return m_layout->lineAt(0).height();
    return QFontMetricsF(m_font).height();
}

void StyledTextLayout::draw(QPainter *painter, QPointF origin) const
{
    if (m_layout->lineCount() == 0)
        return;
    m_layout->draw(painter, origin);
    drawStrikeLines(painter, origin);
}

void StyledTextLayout::drawStrikeLines(QPainter *painter, QPointF origin) const
{
    // The text layout's own strike line sits a third of the ascent above the baseline,
    // whatever the font: in the CJK reading font that is the middle of the ideograph, where
    // many characters have their long horizontal stroke (完, 成, 王…), and a line there vanishes
    // into them. Half the x-height, the usual place for Latin text, lies below that middle.
    for (const StyledRun &run : m_styled.runs()) {
        if (!run.style.strikethrough || run.length == 0)
            continue;
        const QFont font = charFormat(run.style, m_font).font().resolve(m_font);
        const QFontMetricsF metrics(font);
        const QColor color = run.style.foreground ? *run.style.foreground : painter->pen().color();
        const int runEnd = int(run.start + run.length);
        for (int i = m_layout->lineForTextPosition(int(run.start)).lineNumber();
             i >= 0 && i < m_layout->lineCount() && m_layout->lineAt(i).textStart() < runEnd; ++i) {
            const QTextLine line = m_layout->lineAt(i);
            const int from = std::max<int>(int(run.start), line.textStart());
            int to = std::min<int>(runEnd, line.textStart() + line.textLength());
            // The spaces a line wraps after, and its line break, are not drawn: nor struck.
            if (to == line.textStart() + line.textLength()) {
                while (to > from && m_layout->text().at(to - 1).isSpace())
                    --to;
            }
            if (from >= to)
                continue;
            const qreal left = line.cursorToX(from);
            const qreal right = line.cursorToX(to);
            const qreal y = origin.y() + line.y() + line.ascent() - metrics.xHeight() / 2;
            const auto [top, thickness] = snappedLine(*painter, y, metrics.lineWidth());
            painter->fillRect(QRectF(origin.x() + std::min(left, right), top, std::abs(right - left), thickness), color);
        }
    }
}

QString StyledTextLayout::linkAt(QPointF point) const
{
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (point.y() < line.y() || point.y() > line.y() + line.height())
            continue;
        if (point.x() < line.x() || point.x() > line.x() + line.naturalTextWidth())
            return {};
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        return m_styled.styleAt(position).link;
    }
    return {};
}
