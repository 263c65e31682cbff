/*
 * Paints buttons, indicators, sliders, scroll bars and tool tip panels itself and leaves every
 * other element to the Fusion style underneath. Painting reads the theme's colours at each call,
 * so a theme change needs no new style object: applyTheme hands out a fresh palette and the
 * widgets repaint. Geometry and drawing are tied together, since the scroll bar's thumb is drawn
 * from the rectangle that subControlRect computes. Painter changes are enclosed in save and
 * restore, because Qt goes on using the same painter for the rest of the widget.
 */
#include "DesignSystem/DSApplicationStyle.h"

#include "DesignSystem/DSColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <memory>

namespace {

constexpr int scrollBarExtent = 10;
// Read both by pixelMetric and by the thumb calculation in subControlRect, so that the size Qt is
// told and the size laid out agree.
constexpr int scrollBarSliderMinimum = 28;
constexpr int sliderHandleSide = 16;
constexpr qreal buttonRadius = 6;

// `base` with `over` laid on it at `opacity`.
QColor mixed(const QColor &base, const QColor &over, qreal opacity)
{
    return DS::Colors::laidOver(DS::Colors::withOpacity(over, opacity), base);
}

bool isEnabled(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_Enabled);
}

// The corners are fractions of the box, so the mark scales with it. The stroke is an eighth of the
// width but at least 1.5: a box 16 wide gets 2, one of 12 or less gets 1.5. Pen and brush stay
// changed afterwards; the caller saves and restores the painter.
void drawCheckMark(QPainter *painter, const QRectF &box, const QColor &color)
{
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.53);
    mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
    mark.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
    painter->setPen(QPen(color, qMax(1.5, box.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mark);
}

// A chevron in the middle of `rect`, pointing right when closed and down when open.
void drawChevron(QPainter *painter, const QRectF &rect, bool open, const QColor &color)
{
    // Half the chevron's long side: a third of the shorter edge, at most 4. A square of 9 gives 3,
    // so the open chevron is 6 wide and 3 high; from 12 upwards it stops growing.
    const qreal half = qMin<qreal>(4, qMin(rect.width(), rect.height()) / 3);
    const QPointF centre = rect.center();
    QPainterPath chevron;
    if (open) {
        chevron.moveTo(centre + QPointF(-half, -half / 2));
        chevron.lineTo(centre + QPointF(0, half / 2));
        chevron.lineTo(centre + QPointF(half, -half / 2));
    } else {
        chevron.moveTo(centre + QPointF(-half / 2, -half));
        chevron.lineTo(centre + QPointF(half / 2, 0));
        chevron.lineTo(centre + QPointF(-half / 2, half));
    }
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(chevron);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style created here.
DSApplicationStyle::DSApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void DSApplicationStyle::install()
{
    // QApplication takes ownership of the style. It must be set before applyTheme runs, which
    // returns at once while the application's style is of another class.
    QApplication::setStyle(new DSApplicationStyle);
    applyTheme();
}

void DSApplicationStyle::applyTheme()
{
    if (!qobject_cast<DSApplicationStyle *>(QApplication::style()))
        return;
    const QPalette palette = themePalette();
    QApplication::setPalette(palette);
    // Qt hands the new palette to the widgets inside windows, not to the windows themselves
    // (the window, its sheets, menus and popups).
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // sendEvent delivers before it returns, so the event can live on the stack; each window
        // gets one of its own.
        QEvent change(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(window, &change);
    }
    // Tool tips keep a palette of their own, taken once.
    QToolTip::setPalette(palette);
}

QPalette DSApplicationStyle::themePalette()
{
    const DS::Palette &theme = DS::Colors::palette();
    // The light palette of the platform's own style underneath: the text fields' white, which
    // the design system names the control background, stays the same in both themes.
    QPalette palette = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
    palette.setColor(QPalette::Window, theme.appBackground);
    palette.setColor(QPalette::WindowText, theme.primaryText);
    palette.setColor(QPalette::Text, theme.primaryText);
    palette.setColor(QPalette::PlaceholderText, theme.tertiaryText);
    palette.setColor(QPalette::Button, theme.cardBackground);
    palette.setColor(QPalette::ButtonText, theme.primaryText);
    palette.setColor(QPalette::AlternateBase, theme.elevatedBackground);
    palette.setColor(QPalette::Highlight, theme.accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, theme.accent);
    palette.setColor(QPalette::LinkVisited, theme.accent);
    palette.setColor(QPalette::ToolTipBase, theme.elevatedBackground);
    palette.setColor(QPalette::ToolTipText, theme.primaryText);
    palette.setColor(QPalette::Light, theme.cardBackground);
    palette.setColor(QPalette::Midlight, mixed(theme.cardBackground, theme.border, 0.5));
    palette.setColor(QPalette::Mid, theme.border);
    // darker(125) divides the colour's brightness by 1.25 and darker(160) by 1.6, so a border of
    // brightness 200 gives 160 here and 125 for the shadow. The bevel roles thus keep their order
    // from light to dark in whatever theme supplies the border.
    palette.setColor(QPalette::Dark, theme.border.darker(125));
    palette.setColor(QPalette::Shadow, theme.border.darker(160));
    // setColor without a group writes all colour groups, so the disabled colours have to come
    // after the lines above, which would otherwise overwrite them.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, theme.tertiaryText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, mixed(theme.appBackground, theme.accent, 0.5));
    return palette;
}

// The same palette that applyTheme sets, so that Qt gets the theme's colours also when it asks the
// style for its palette.
QPalette DSApplicationStyle::standardPalette() const
{
    return themePalette();
}

void DSApplicationStyle::polish(QWidget *widget)
{
    // The base style polishes first, then the label's format is settled. A label that set AutoText
    // on purpose can't be told from one left at the default and becomes plain too; one that needs
    // markup has to ask for RichText or MarkdownText, which is left alone here.
    QProxyStyle::polish(widget);
    // A label left at Qt's default would read text that looks like HTML as HTML.
    if (auto *label = qobject_cast<QLabel *>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
}

int DSApplicationStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return scrollBarExtent;
    case PM_ScrollBarSliderMin: return scrollBarSliderMinimum;
    case PM_SliderLength:
    case PM_SliderControlThickness: return sliderHandleSide;
    // Two more than the handle, which leaves a pixel free on either side of it.
    case PM_SliderThickness: return sliderHandleSide + 2;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int DSApplicationStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *returnData) const
{
    switch (hint) {
    // 255 is fully opaque: nothing beneath a tool tip shows through its text.
    case SH_ToolTipLabel_Opacity: return 255;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void DSApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    const DS::Palette &theme = DS::Colors::palette();
    // A case that returns has replaced the base style's drawing; one that breaks falls through to
    // the base style at the end.
    switch (element) {
    // A bare panel primitive is drawn without the default button's outline; drawControl, which
    // reads the button's features, passes that on.
    case PE_PanelButtonCommand: drawButtonPanel(option, painter, false); return;
    // Draws nothing, since drawButtonPanel already marks the default button with an accent
    // outline.
    case PE_FrameDefaultButton: return;
    case PE_FrameFocusRect:
        // Buttons of every kind and pickers show the focus with the design's ring (DSFocusRing).
        if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget))
            return;
        // Other widgets keep the base style's focus rectangle.
        break;
    case PE_IndicatorCheckBox: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(isEnabled(option) ? 1.0 : 0.45);
        // The half-pixel inset puts the centre of the 1-pixel pen in the middle of a pixel: a box
        // from 0 to 16 is outlined from 0.5 to 15.5, so the stroke fills the first and last pixel
        // exactly instead of blurring over two and being clipped at the edge.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // Checked and partly checked boxes share the accent fill; the mark on top tells them
        // apart, a tick for the first and a dash for the second.
        const bool marked = option->state & (State_On | State_NoChange);
        painter->setPen(QPen(marked ? theme.accent : theme.border.darker(115), 1));
        painter->setBrush(marked ? theme.accent : QColor(Qt::white));
        painter->drawRoundedRect(box, 3.5, 3.5);
        if (option->state & State_On) {
            drawCheckMark(painter, box, Qt::white);
        } else if (option->state & State_NoChange) {
            painter->setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(box.left() + box.width() * 0.28, box.center().y()),
                              QPointF(box.right() - box.width() * 0.28, box.center().y()));
        }
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(isEnabled(option) ? 1.0 : 0.45);
        const QRectF circle = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = option->state & State_On;
        painter->setPen(QPen(on ? theme.accent : theme.border.darker(115), 1));
        painter->setBrush(QColor(Qt::white));
        painter->drawEllipse(circle);
        if (on) {
            const qreal dot = circle.width() * 0.5;
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme.accent);
            painter->drawEllipse(QRectF(circle.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
        }
        painter->restore();
        return;
    }
    // Rows without children return with nothing drawn as well, which keeps the base style's branch
    // decoration out of the tree.
    case PE_IndicatorBranch:
        if (option->state & State_Children) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            drawChevron(painter, option->rect, option->state & State_Open, theme.secondaryText);
            painter->restore();
        }
        return;
    case PE_PanelTipLabel:
        painter->save();
        painter->setPen(theme.border);
        // Comes from the tip's own palette, the one applyTheme passes to QToolTip, while the
        // border is read from the theme directly.
        painter->setBrush(option->palette.toolTipBase());
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DSApplicationStyle::drawButtonPanel(const QStyleOption *option, QPainter *painter, bool isDefault) const
{
    const DS::Palette &theme = DS::Colors::palette();
    // Pressed or checked wins over hover, so a checked button doesn't turn paler under the mouse.
    // Hover tints only an enabled button, but a disabled one that is checked keeps its stronger
    // tint and is merely faded by the opacity below.
    QColor fill = theme.cardBackground;
    if (option->state & (State_Sunken | State_On))
        fill = mixed(fill, theme.accent, 0.16);
    else if (option->state & State_MouseOver && isEnabled(option))
        fill = mixed(fill, theme.accent, 0.07);
    const bool outlinedInAccent = isEnabled(option) && isDefault;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(isEnabled(option) ? 1.0 : 0.55);
    painter->setPen(QPen(outlinedInAccent ? theme.accent : theme.border, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius, buttonRadius);
    painter->restore();
}

void DSApplicationStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element == CE_PushButtonBevel) {
        // An option of another type leaves this block and gets the base style's bevel.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const bool flat = button->features & QStyleOptionButton::Flat;
            // A flat button has no panel at rest or under the mouse, only while pressed or
            // checked.
            if (!flat || option->state & (State_Sunken | State_On))
                drawButtonPanel(option, painter, button->features & QStyleOptionButton::DefaultButton);
            if (button->features & QStyleOptionButton::HasMenu) {
                const int side = pixelMetric(PM_MenuButtonIndicator, option, widget);
                QStyleOptionButton arrow = *button;
                // Right-aligned and centred in height. QRect::right() is the last pixel inside:
                // with a button 100 wide at 0 and a side of 12, the arrow starts at 99 - 12 - 4 =
                // 83 and ends at 94.
                arrow.rect = QRect(option->rect.right() - side - 4, option->rect.center().y() - side / 2, side, side);
                proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void DSApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    switch (control) {
    case CC_ScrollBar: drawScrollBar(option, painter, widget); return;
    case CC_Slider: drawSlider(option, painter, widget); return;
    default: QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}

void DSApplicationStyle::drawScrollBar(const QStyleOptionComplex *option, QPainter *painter,
                                       const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // With an empty range there is nowhere to scroll, so the bar stays invisible.
    if (!bar || bar->maximum <= bar->minimum)
        return;
    // No groove and no arrows: a rounded thumb over whatever lies beneath.
    qreal strength = 0.32;
    // Only a press on the thumb itself gives the strongest tone; a press beside it, which pages,
    // leaves the hover tone.
    if (bar->state & State_Sunken && bar->activeSubControls & SC_ScrollBarSlider)
        strength = 0.62;
    else if (bar->state & State_MouseOver)
        strength = 0.48;
    // The inset affects the drawing alone: a bar 10 thick shows a thumb 6 thick with a radius of
    // 3, while the area that takes the mouse keeps the full thickness.
    const QRectF thumb = QRectF(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget)).adjusted(2, 2, -2, -2);
    const qreal radius = qMin(thumb.width(), thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(DS::Colors::withOpacity(DS::Colors::secondaryText(), strength));
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

void DSApplicationStyle::drawSlider(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!slider) {
        QProxyStyle::drawComplexControl(CC_Slider, option, painter, widget);
        return;
    }
    const DS::Palette &theme = DS::Colors::palette();
    const bool horizontal = slider->orientation == Qt::Horizontal;
    // Both rectangles come from the base style, as subControlRect here lays out scroll bars only.
    const QRectF groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRectF handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    constexpr qreal trackThickness = 4;
    // Centred on the handle rather than on the groove, so the line runs through the middle of the
    // knob even where the two rectangles differ across the slider.
    const QRectF track = horizontal
        ? QRectF(groove.left(), handle.center().y() - trackThickness / 2, groove.width(), trackThickness)
        : QRectF(handle.center().x() - trackThickness / 2, groove.top(), trackThickness, groove.height());
    // The filled part runs from the minimum's end to the handle; the option says which end
    // that is (a vertical slider's minimum is at the bottom).
    const bool fromFarEnd = slider->upsideDown;
    // Moving one edge keeps the opposite one in place. For a horizontal track from 0 to 100 with
    // the handle's centre at 30, the filled part is 0 to 30, or 30 to 100 when the option is
    // upside down.
    QRectF filled = track;
    if (horizontal) {
        if (fromFarEnd)
            filled.setLeft(handle.center().x());
        else
            filled.setRight(handle.center().x());
    } else if (fromFarEnd) {
        filled.setTop(handle.center().y());
    } else {
        filled.setBottom(handle.center().y());
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(isEnabled(option) ? 1.0 : 0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(DS::Colors::withOpacity(theme.border, 0.9));
    // The order matters: the filled part covers the track, and the knob drawn last hides the
    // filled part's end beneath it.
    painter->drawRoundedRect(track, trackThickness / 2, trackThickness / 2);
    painter->setBrush(theme.accent);
    painter->drawRoundedRect(filled, trackThickness / 2, trackThickness / 2);
    if (slider->subControls & SC_SliderHandle) {
        // The shorter side makes the knob a circle even in an oblong handle rectangle; a shorter
        // side of 16 gives 14, leaving room for the outline and the shadow shifted down by 0.8.
        const qreal side = qMin(handle.width(), handle.height()) - 2;
        const QRectF knob(handle.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        painter->setBrush(DS::Colors::withOpacity(Qt::black, 0.10));
        painter->drawEllipse(knob.translated(0, 0.8));
        // The accent ring shows while the slider is held or has focus reached by keyboard; focus
        // gained by a click alone doesn't light it.
        const bool active = slider->state & State_Sunken
            || (slider->state & State_HasFocus && slider->state & State_KeyboardFocusChange);
        painter->setPen(QPen(active ? theme.accent : theme.border.darker(110), 1));
        painter->setBrush(QColor(Qt::white));
        painter->drawEllipse(knob);
    }
    painter->restore();
}

QRect DSApplicationStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                         SubControl subControl, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // The whole bar is the groove: there are no arrow buttons.
    const QRect area = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? area.width() : area.height();
    const int range = bar->maximum - bar->minimum;
    int thumbLength = length;
    if (range > 0) {
        // The thumb's share of the bar is the page's share of the whole content. With length 200,
        // range 900 and page 100 it is 200 * 100 / 1000 = 20, which the next line raises to 28.
        // The product is taken in 64 bits because length times page step can exceed an int.
        const qint64 share = qint64(length) * bar->pageStep / (qint64(range) + bar->pageStep);
        // The lower bound gives way on a bar shorter than the minimum, so it never exceeds the
        // upper one; the thumb then fills the bar.
        thumbLength = qBound(qMin(scrollBarSliderMinimum, length), int(share), length);
    }
    // The thumb travels over what it leaves free: in the example above 200 - 28 = 172, so position
    // 450 of 900 starts it at 86. With an empty range the thumb is as long as the bar and starts
    // at 0.
    const int start =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumbLength, bar->upsideDown);
    // Turns a stretch along the bar into a rectangle across its full thickness, for either
    // orientation.
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(area.left() + from, area.top(), size, area.height())
                          : QRect(area.left(), area.top() + from, area.width(), size);
    };
    switch (subControl) {
    case SC_ScrollBarGroove: return area;
    case SC_ScrollBarSlider: return along(start, thumbLength);
    case SC_ScrollBarSubPage: return along(0, start);
    // The page areas and the thumb cover the bar without gap or overlap: 0 to 86, 86 to 114 and
    // 114 to 200 in the example.
    case SC_ScrollBarAddPage: return along(start + thumbLength, length - start - thumbLength);
    // The arrow buttons among others get an empty rectangle, so no click can land on them.
    default: return {};
    }
}
