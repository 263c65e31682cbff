/*
 * Supplies the small widgets that the month screen's rows are put together from. Colours come in
 * as functions, not values: they are either given to DSThemeChange or called at each paint, so a
 * widget need not be rebuilt for a new theme. Texts and symbols let the mouse through, which is
 * what makes a rowButton() work with labels lying on it: the click reaches the button below.
 */
#include "Browser/MonthOverview/OverviewWidgetKit.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace OverviewWidgetKit {
namespace {

// Paints its rounded ground itself and looks the colour up at each paint; children lie on top of
// it.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.5));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Draws nothing of its own: its labels are the row. No style sheet, so they keep their
// colours.
class RowButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// A label on a capsule of its own colour.
class PillLabel : public QLabel {
public:
    // `fill` must hold a function: paintEvent() calls it without a check.
    PillLabel(const QString &text, std::function<QColor()> fill, QWidget *parent)
        : QLabel(text, parent), m_fill(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill());
        // Half the height rounds the ends fully: a pill 22 high gets a radius of 11.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // Ends this painter before QLabel opens its own, as only one may be active on a widget at
        // a time. The text is drawn second so that it lies over the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    std::function<QColor()> m_fill;
};

void setTextColor(QLabel *label, const QFont &font, std::function<QColor()> color)
{
    // Memo text can hold markup characters; as plain text, "<b>" shows just as it was typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    DSThemeChange::setColor(*label, QPalette::WindowText, std::move(color));
    // Inside a row button a label would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

QLabel *label(const QString &text, const QFont &font, std::function<QColor()> color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextColor(label, font, std::move(color));
    return label;
}

QLabel *pill(const QString &text, const QFont &font, std::function<QColor()> color, std::function<QColor()> fill,
             QMargins padding, QWidget *parent)
{
    auto *label = new PillLabel(text, std::move(fill), parent);
    setTextColor(label, font, std::move(color));
    // The margins count into the label's size hint, and the fixed size policy holds the capsule to
    // that size, text plus padding.
    label->setContentsMargins(padding);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QLabel *symbol(const QString &name, int size, std::function<QColor()> color, QWidget *parent)
{
    QLabel *label = DS::Widgets::symbolLabel(name, size, std::move(color), parent);
    // symbolLabel() gets the colour itself, so only the passing on of clicks is left to set here.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A vertical line is 1 by 22; a horizontal one fixes only its height and takes the width its
// layout gives it. The colour is the widget's filled background, hence the auto fill.
QWidget *divider(QWidget *parent, bool vertical)
{
    auto *line = new QWidget(parent);
    line->setAutoFillBackground(true);
    DSThemeChange::setColor(*line, QPalette::Window, &DS::Colors::separator);
    if (vertical)
        line->setFixedSize(1, 22);
    else
        line->setFixedHeight(1);
    return line;
}

// Installs the column on `owner`, which must not have a layout yet, since Qt keeps a widget's
// first one.
QVBoxLayout *stack(QWidget *owner, int spacing)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QWidget *card(QWidget *parent)
{
    return new CardFrame(parent);
}

// Has no look of its own; the caller gives it a layout with labels and a minimum height taken from
// them.
QAbstractButton *rowButton(QWidget *parent)
{
    auto *button = new RowButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *sectionTitle(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    QVBoxLayout *column = stack(box, 2);
    column->addWidget(label(title, DS::Fonts::ui(13, QFont::DemiBold), &DS::Colors::primaryText, box));
    // An empty subtitle gets no label, so no blank line and no spacing are left under the title.
    if (!subtitle.isEmpty())
        column->addWidget(label(subtitle, DS::Fonts::ui(10), &DS::Colors::tertiaryText, box));
    return box;
}

} // namespace OverviewWidgetKit
