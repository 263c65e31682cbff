/*
 * Paints one row of the version list: a time line, a check mark if chosen, and at most two lines
 * of body text. The constructor copies a short stretch of the body, so the row does not need the
 * entry afterwards. bodyLines() wraps that copy for a given width and serves both
 * heightForWidth(), from which the sheet sets the item's size, and paintEvent(). Both also share
 * the paddings, which keeps the measured height in step with what is painted.
 */
#include "Browser/VersionHistory/VersionRowView.h"

#include "Browser/VersionHistory/VersionHistoryModel.h"
#include "Core/Storage/VersionEntry.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
constexpr int spacing = 4;
constexpr int checkSize = 11;
constexpr int maxBodyLines = 2;
// More than two lines' worth of text is never looked at.
constexpr qsizetype lookedAt = 400;

} // namespace

VersionRowView::VersionRowView(const VersionEntry &version, bool selected, QWidget *parent)
    : QWidget(parent), m_time(VersionHistoryModel::timeText(version.timestamp)), m_selected(selected)
{
    // For "a\nb\nc" the breaks lie at 1 and 3: "a\nb" is kept, 3 of 5 characters, so m_bodyGoesOn
    // is true. A single paragraph of 500 characters is cut at 400, with the same outcome.
    const QStringView text = QStringView(version.memo.body).left(lookedAt);
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const qsizetype secondBreak = firstBreak < 0 ? -1 : text.indexOf(QLatin1Char('\n'), firstBreak + 1);
    const QStringView kept = secondBreak < 0 ? text : text.left(secondBreak);
    m_bodyGoesOn = kept.size() < version.memo.body.size();
    m_body = kept.toString();
    // QTextLayout breaks a line at a line separator but not at a newline.
    m_body.replace(QLatin1Char('\n'), QChar::LineSeparator);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QFont VersionRowView::timeFont()
{
    return DS::Fonts::ui(13, QFont::Medium);
}

QFont VersionRowView::bodyFont()
{
    return DS::Fonts::ui(11);
}

QStringList VersionRowView::bodyLines(int width) const
{
    const int lineWidth = std::max(1, width - 2 * horizontalPadding);
    const QFont font = bodyFont();
    QTextLayout layout(m_body, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // One line beyond the two shown tells whether the second holds the rest.
    QList<QTextLine> lines;
    layout.beginLayout();
    while (lines.size() <= maxBodyLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        lines.append(line);
    }
    layout.endLayout();

    // A line's length counts the separator that ends it, so that is taken out. A length of -1
    // reads to the end of m_body.
    const auto lineText = [this](qsizetype start, qsizetype length) {
        QString text = m_body.mid(start, length);
        text.remove(QChar::LineSeparator);
        return text;
    };
    QStringList texts;
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), maxBodyLines); ++i)
        texts.append(lineText(lines.at(i).textStart(), lines.at(i).textLength()));
    if (texts.size() == maxBodyLines && (lines.size() > maxBodyLines || m_bodyGoesOn)) {
        // The last line shown gives way to an ellipsis: it runs to the end of its paragraph,
        // marked as going on, and is elided at the width.
        const QTextLine &last = lines.at(maxBodyLines - 1);
        // Stopping at the separator keeps the next paragraph out of this line. For "a\nb\nc" the
        // second line becomes "b…"; a rest too wide for the line is cut by elidedText(), which
        // puts its own ellipsis there.
        const qsizetype end = m_body.indexOf(QChar::LineSeparator, last.textStart());
        const QString rest = lineText(last.textStart(), end < 0 ? -1 : end - last.textStart());
        texts.last() = QFontMetrics(font).elidedText(rest + QChar(0x2026), Qt::ElideRight, lineWidth);
    }
    return texts;
}

int VersionRowView::heightForWidth(int width) const
{
    // An empty body still gets the height of one line. With a time height of 16 and a body line
    // spacing of 14, two lines come to 8 + 16 + 4 + 28 = 56.
    const qsizetype lines = std::max<qsizetype>(1, bodyLines(width).size());
    return 2 * verticalPadding + QFontMetrics(timeFont()).height() + spacing +
           int(lines) * QFontMetrics(bodyFont()).lineSpacing();
}

QSize VersionRowView::sizeHint() const
{
    // Any width the list gives: the row takes it and wraps its body there.
    return {2 * horizontalPadding, heightForWidth(width())};
}

QSize VersionRowView::minimumSizeHint() const
{
    return {2 * horizontalPadding, 0};
}

QRect VersionRowView::checkRect() const
{
    if (!m_selected)
        return {};
    const int timeHeight = QFontMetrics(timeFont()).height();
    // At width 240 and time height 16 the mark's corner lies at x = 240 - 8 - 11 = 221 and y = 4 +
    // (16 - 11) / 2 = 6.
    return {width() - horizontalPadding - checkSize, verticalPadding + (timeHeight - checkSize) / 2, checkSize,
            checkSize};
}

void VersionRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics timeMetrics(timeFont());
    const int contentWidth = width() - 2 * horizontalPadding;
    const QRect check = checkRect();
    // The time stops 6 short of the mark: with the mark at 221 it gets 221 - 6 - 8 = 207. On a
    // very narrow row this falls below zero, hence the max() in the rectangle below.
    const int timeWidth = check.isNull() ? contentWidth : check.left() - 6 - horizontalPadding;
    painter.setFont(timeFont());
    painter.setPen(DS::Colors::primaryText());
    painter.drawText(QRect(horizontalPadding, verticalPadding, std::max(0, timeWidth), timeMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, timeMetrics.elidedText(m_time, Qt::ElideRight, timeWidth));
    if (!check.isNull())
        painter.drawPixmap(check, DS::Icons::tinted(QStringLiteral("checkmark.circle.fill"), check.size(),
                                                    DS::Colors::accent(), devicePixelRatioF()));

    const QFontMetrics bodyMetrics(bodyFont());
    painter.setFont(bodyFont());
    painter.setPen(DS::Colors::secondaryText());
    // Follows the sum in heightForWidth(); a change to one has to be made in the other, or the
    // last line no longer fits the row.
    int top = verticalPadding + timeMetrics.height() + spacing;
    for (const QString &line : bodyLines(width())) {
        painter.drawText(QRect(horizontalPadding, top, contentWidth, bodyMetrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += bodyMetrics.lineSpacing();
    }
}
