/*
 * Lays out and paints a memo as a picture in one of two styles, card or poster. The constructor
 * fixes the texts, fonts and colours and builds the body as a child text widget. From then on
 * layoutFor turns a width into positions, and the height queries, resizing and painting all start
 * from it, so they agree on where things go. The paint methods draw the ground and the texts
 * around the body, which paints itself on top as a child. layoutFor measures that child, so no
 * height may be asked for before it exists.
 */
#include "Editor/Sharing/ExportView.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double cardPadding = 20;
constexpr double cardSpacing = 12;
constexpr double cardBodyFontSize = 14;

constexpr double posterSide = 32;
constexpr double posterTop = 32;
constexpr double posterBottom = 24;
constexpr double dateRowSpacing = 8;
constexpr double accentGapAbove = 14;
constexpr double accentGapBelow = 18;
constexpr QSizeF accentBarSize(34, 3);
constexpr double accentBarRadius = 3;
constexpr double posterBodyFontSize = 16;
constexpr double tagRowGap = 20;
constexpr double chipPaddingX = 9;
constexpr double chipPaddingY = 3;
constexpr double chipRadius = 6;
constexpr double chipSpacing = 8;
constexpr double footerSide = 32;
constexpr double footerPaddingY = 16;
constexpr double hairlineHeight = 0.5;
constexpr double hairlineOpacity = 0.6;
constexpr double productTracking = 3;

// The secondary text colour of the platform on a white ground: the card is white in every
// theme, so its header does not take the theme's colours.
const QColor secondaryOnWhite(0, 0, 0, 128);

// The system's fixed-pitch font at a design size (logical pixels at 96 dpi, as DS::Fonts).
QFont systemMono(qreal size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Pixels to points: size 10 becomes 10 * 72 / 96 = 7.5 pt.
    font.setPointSizeF(size * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

MarkdownRenderOptions bodyOptions(MemoImageStyle style, double contentWidth)
{
    MarkdownRenderOptions options;
    options.baseFontSize = style == MemoImageStyle::poster ? posterBodyFontSize : cardBodyFontSize;
    options.isStaticImage = true;
    // Fixed once when the body is built, while the body's geometry follows the view's width. The
    // two match at the width the constructor passes in, ExportView::layoutWidth.
    options.staticImageContentWidth = contentWidth;
    return options;
}

double bodyWidthFor(MemoImageStyle style, int width)
{
    // At 640 the poster's body gets 640 - 2 * 32 = 576 and the card's 640 - 2 * 20 = 600. A width
    // smaller than both margins gives 0, not a negative width.
    return std::max(0.0, width - 2 * (style == MemoImageStyle::poster ? posterSide : cardPadding));
}

} // namespace

ExportView::ExportView(const MemoImageContent &content, int wordCount, QWidget *parent)
    : QWidget(parent), m_style(content.style), m_palette(DS::Colors::palette()),
      m_headerFont(systemMono(10, QFont::Medium)), m_dayFont(DS::Fonts::serif(30, QFont::Medium)),
      m_weekMonthFont(DS::Fonts::ui(12)), m_chipFont(DS::Fonts::ui(11)), m_productFont(systemMono(11, QFont::Medium)),
      m_wordCountFont(systemMono(11, QFont::Normal))
{
    // Lets the view count as shown, with layout and visible children, without a window appearing.
    setAttribute(Qt::WA_DontShowOnScreen);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // A fixed locale keeps the weekday name Chinese whatever the system language is. For 7 March
    // 2025 at 09:05 the header reads "2025.3.7  09:05" and the poster's line "周五 · 2025年3月"; the
    // large "3.7" uses the default locale instead.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    m_headerText = chinese.toString(content.date, QStringLiteral("yyyy.M.d")) + QStringLiteral("  ") + content.time;
    m_weekMonthText = chinese.toString(content.date, QStringLiteral("ddd · yyyy年M月"));
    m_dayText = QLocale().toString(content.date, QStringLiteral("M.d"));
    // Order and duplicates are kept. With tags "_draft" and "work" one chip remains; with "_draft"
    // alone the list is empty and layoutFor reserves no row.
    for (const QString &tag : content.tags)
        if (!tag.startsWith(QLatin1Char('_')))
            m_visibleTags.append(tag);
    m_productName = tr("ZAVELO");
    m_wordCountText = tr("%1 字").arg(wordCount);
    m_productFont.setLetterSpacing(QFont::AbsoluteSpacing, productTracking);

    // The body as written, its inline tags included: the poster's chips are the memo's tags,
    // not a replacement for words of the text.
    m_body = new MarkdownTextView(content.bodyText, bodyOptions(m_style, bodyWidthFor(m_style, layoutWidth)), this);
    // Drawn with the view although the view itself is never shown.
    m_body->show();
}

ExportView::Layout ExportView::layoutFor(int width) const
{
    Layout layout;
    const double bodyWidth = bodyWidthFor(m_style, width);
    const double bodyHeight = m_body->heightForWidth(int(bodyWidth));
    // Fields for poster parts keep their defaults here. With a header 15 high and a body 200 high,
    // the body starts at 20 + 15 + 12 = 47 and the height is 47 + 200 + 20 = 267.
    if (m_style == MemoImageStyle::card) {
        const QFontMetricsF header(m_headerFont, this);
        layout.firstBaseline = cardPadding + header.ascent();
        layout.body = QRectF(cardPadding, cardPadding + header.height() + cardSpacing, bodyWidth, bodyHeight);
        layout.height = layout.body.bottom() + cardPadding;
        return layout;
    }

    const QFontMetricsF day(m_dayFont, this);
    const QFontMetricsF weekMonth(m_weekMonthFont, this);
    // The large day and the smaller week text share one baseline, so the row takes the larger
    // ascent and the larger descent. With ascents 30 and 12 and descents 8 and 3, the baseline is
    // 32 + 30 = 62, the bar starts at 62 + 8 + 14 = 84 and ends at 87, and the body starts at 105.
    const double ascent = std::max(day.ascent(), weekMonth.ascent());
    const double descent = std::max(day.descent(), weekMonth.descent());
    layout.firstBaseline = posterTop + ascent;
    double y = layout.firstBaseline + descent + accentGapAbove;
    layout.accentBar = QRectF(QPointF(posterSide, y), accentBarSize);
    y = layout.accentBar.bottom() + accentGapBelow;
    layout.body = QRectF(posterSide, y, bodyWidth, bodyHeight);
    y = layout.body.bottom();
    // Without chips y stays at the body's bottom, so neither the row nor its gap takes space. For
    // a body ending at 500 and chip text 15 high, the row starts at 520 and ends at 541, which
    // puts the footer at 565 rather than 524.
    if (!m_visibleTags.isEmpty()) {
        layout.tagRowTop = y + tagRowGap;
        y = layout.tagRowTop + QFontMetricsF(m_chipFont, this).height() + 2 * chipPaddingY;
    }
    layout.footerTop = y + posterBottom;
    // The two footer fonts may differ in height; the taller one sets the line. paintFooter
    // computes the same value to centre its texts, so change both together.
    const double footerText =
        std::max(QFontMetricsF(m_productFont, this).height(), QFontMetricsF(m_wordCountFont, this).height());
    layout.height = layout.footerTop + footerPaddingY + footerText + footerPaddingY;
    return layout;
}

int ExportView::heightForWidth(int width) const
{
    // Rounded up so that a fractional last row is not cut off: 611.2 becomes 612.
    return int(std::ceil(layoutFor(width).height));
}

int ExportView::leastHeightForWidth(int width)
{
    // Not const: it resizes the body, because the boxes read below must belong to this width and
    // not to an earlier one.
    const Layout layout = layoutFor(width);
    // The body's blocks as it lays them out at its width.
    m_body->setGeometry(layout.body.toAlignedRect());
    double pending = 0;
    // A Mermaid block still drawn as a code box is one waiting for its picture. Its frame is taken
    // off the total, so a layout 5000 high with two such boxes of 300 and 200 gives 4500. Diagrams
    // drawn in another way keep their height.
    for (const MarkdownBlockBox &box : m_body->bodyLayout().boxes())
        if (box.block.kind == MarkdownBlock::Kind::Mermaid && box.drawing == MarkdownBlockBox::Drawing::CodeBox)
            pending += box.frame.height();
    return int(std::ceil(layout.height - pending));
}

QSize ExportView::sizeHint() const
{
    // A view without a width yet answers for the standard image width.
    const int w = width() > 0 ? width() : layoutWidth;
    return QSize(w, heightForWidth(w));
}

void ExportView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rounds outwards to whole pixels, so the body never gets less room than the layout gave it: a
    // span from 104.6 to 404.6 becomes 104 to 405.
    m_body->setGeometry(layoutFor(width()).body.toAlignedRect());
}

void ExportView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const Layout layout = layoutFor(width());
    if (m_style == MemoImageStyle::card)
        paintCard(painter, layout);
    else
        paintPoster(painter, layout);
}

void ExportView::paintCard(QPainter &painter, const Layout &layout)
{
    painter.fillRect(rect(), Qt::white);
    painter.setFont(m_headerFont);
    painter.setPen(secondaryOnWhite);
    // Drawing text at a point places its baseline there, not its top, which is why Layout carries
    // a baseline for this row.
    painter.drawText(QPointF(cardPadding, layout.firstBaseline), m_headerText);
}

void ExportView::paintPoster(QPainter &painter, const Layout &layout)
{
    painter.fillRect(rect(), m_palette.appBackground);

    painter.setFont(m_dayFont);
    painter.setPen(m_palette.primaryText);
    painter.drawText(QPointF(posterSide, layout.firstBaseline), m_dayText);
    // The week text follows the measured day: a day 60 wide puts it at 32 + 60 + 8 = 100.
    const double dayWidth = QFontMetricsF(m_dayFont, this).horizontalAdvance(m_dayText);
    painter.setFont(m_weekMonthFont);
    painter.setPen(m_palette.secondaryText);
    painter.drawText(QPointF(posterSide + dayWidth + dateRowSpacing, layout.firstBaseline), m_weekMonthText);

    QPainterPath bar;
    bar.addRoundedRect(layout.accentBar, accentBarRadius, accentBarRadius);
    painter.fillPath(bar, m_palette.accent);

    // The default of -1 means no row; a real row lies below the body and is always positive.
    if (layout.tagRowTop >= 0)
        paintTagRow(painter, layout.tagRowTop);
    paintFooter(painter, layout.footerTop);
}

void ExportView::paintTagRow(QPainter &painter, double top)
{
    // One line that never wraps: chips past the right edge are cut off.
    const QFontMetricsF metrics(m_chipFont, this);
    // Must equal the height layoutFor adds for the row, or the chips and the footer drift apart.
    const double chipHeight = metrics.height() + 2 * chipPaddingY;
    painter.setFont(m_chipFont);
    double x = posterSide;
    for (const QString &tag : m_visibleTags) {
        // Text 40 wide makes a chip 40 + 2 * 9 = 58 wide. Starting at 32 it ends at 90, and the
        // next one starts at 98.
        const QRectF chip(x, top, metrics.horizontalAdvance(tag) + 2 * chipPaddingX, chipHeight);
        QPainterPath shape;
        shape.addRoundedRect(chip, chipRadius, chipRadius);
        painter.fillPath(shape, m_palette.tagBackground);
        painter.setPen(m_palette.accent);
        painter.drawText(QPointF(chip.left() + chipPaddingX, top + chipPaddingY + metrics.ascent()), tag);
        x = chip.right() + chipSpacing;
        // The next chip would start outside the view, so the rest need no drawing.
        if (x >= width())
            break;
    }
}

void ExportView::paintFooter(QPainter &painter, double top)
{
    // The line lies inside the footer's top padding and adds nothing to the height.
    painter.fillRect(QRectF(0, top, width(), hairlineHeight),
                     DS::Colors::withOpacity(m_palette.border, hairlineOpacity));
    const QFontMetricsF product(m_productFont, this);
    const QFontMetricsF count(m_wordCountFont, this);
    const double lineHeight = std::max(product.height(), count.height());
    const double centre = top + footerPaddingY + lineHeight / 2;
    painter.setPen(m_palette.tertiaryText);
    painter.setFont(m_productFont);
    painter.drawText(QPointF(footerSide, centre - product.height() / 2 + product.ascent()), m_productName);
    painter.setFont(m_wordCountFont);
    const double countWidth = count.horizontalAdvance(m_wordCountText);
    // Right-aligned: a count 40 wide in a 640 view starts at 640 - 32 - 40 = 568.
    painter.drawText(QPointF(width() - footerSide - countWidth, centre - count.height() / 2 + count.ascent()),
                     m_wordCountText);
}
