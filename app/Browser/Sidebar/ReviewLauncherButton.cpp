/*
 * Draws the launcher button from the model's state and keeps its popup in step with the model. A
 * click only reaches the model; the model's changed signal then leads back to modelChanged, which
 * updates the tooltip, spinner, popup, size and picture. The symbol and the spinner share one
 * place at the left, so paintEvent and resizeEvent compute the same rectangle.
 */
#include "Browser/Sidebar/ReviewLauncherButton.h"

#include "Browser/Sidebar/ReviewLauncherModel.h"
#include "Browser/Sidebar/ReviewLauncherPopup.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal leadingSize = 12;
// The small indicator at 0.7 of its size, in the symbol's 12-point frame.
constexpr int spinnerSize = 11;
} // namespace

ReviewLauncherButton::ReviewLauncherButton(ReviewLauncherModel &model, QWidget *parent)
    : QAbstractButton(parent), m_model(model), m_spinner(new DSSpinner(spinnerSize, this, &DS::Colors::error))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, &model, &ReviewLauncherModel::clickButton);
    connect(&model, &ReviewLauncherModel::changed, this, &ReviewLauncherButton::modelChanged);
    // Sets the tooltip and the spinner's visibility for the state the model is already in, before
    // any signal arrives.
    modelChanged();
}

void ReviewLauncherButton::modelChanged()
{
    setToolTip(m_model.buttonToolTip());
    // It turns only while shown, so a folded group costs nothing.
    m_spinner->setVisible(m_model.isGenerating());
    // The popup deletes itself after closing, which empties the QPointer, so a later opening
    // builds a new one.
    if (m_model.isPopupShown() && !m_popup) {
        m_popup = new ReviewLauncherPopup(m_model, this);
        m_popup->showBeside(this);
    } else if (!m_model.isPopupShown() && m_popup) {
        // Closing makes the popup call dismissPopup, which returns at once because the model's
        // flag is already false; no second round of signals starts.
        m_popup->close();
    }
    // The label's text, and so the width in sizeHint, differs between states; the layout has to
    // ask again.
    updateGeometry();
    update();
}

QSize ReviewLauncherButton::sizeHint() const
{
    const QFontMetricsF metrics(DS::Fonts::ui(11, QFont::Medium));
    // Margin, symbol, gap, text, margin: a text 70 wide gives 10 + 12 + 6 + 70 + 10 = 108.
    return QSize(qCeil(10 + leadingSize + 6 + metrics.horizontalAdvance(m_model.buttonText()) + 10),
                 qCeil(metrics.height() + 10));
}

void ReviewLauncherButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The accent colours serve both ready states; the other two states replace them below.
    QColor tint = DS::Colors::accent();
    QColor fill = DS::Colors::withOpacity(tint, 0.08);
    switch (m_model.buttonState()) {
    case ReviewLauncherModel::ButtonState::generating:
        tint = DS::Colors::error();
        fill = DS::Colors::withOpacity(tint, 0.08);
        break;
    case ReviewLauncherModel::ButtonState::notConfigured:
        tint = DS::Colors::tertiaryText();
        // Zero alpha makes the background step below be skipped.
        fill = Qt::transparent;
        break;
    case ReviewLauncherModel::ButtonState::annualReady:
    case ReviewLauncherModel::ButtonState::monthlyReady:
        break;
    }
    if (fill.alpha() > 0) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(background, fill);
    }
    const QRectF leading(10, (height() - leadingSize) / 2.0, leadingSize, leadingSize);
    // While a review is written the spinner stands in the symbol's place.
    if (!m_model.isGenerating()) {
        const QPixmap symbol = DS::Icons::tinted(QStringLiteral("sparkles"), QSize(11, 11), tint, devicePixelRatioF());
        // The 12-point frame less 0.5 on each side is 11, the symbol's own size, so it is not
        // stretched.
        painter.drawPixmap(leading.adjusted(0.5, 0.5, -0.5, -0.5), symbol, symbol.rect());
    }
    painter.setFont(DS::Fonts::ui(11, QFont::Medium));
    painter.setPen(tint);
    painter.drawText(QRectF(leading.right() + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_model.buttonText());
}

void ReviewLauncherButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const QRectF leading(10, (height() - leadingSize) / 2.0, leadingSize, leadingSize);
    // The spinner is a child widget and does not follow the painting by itself. At height 26 the
    // frame's centre is (16, 13), so the spinner's corner is (10.5, 7.5), rounded to (11, 8).
    m_spinner->move(QPointF(leading.center() - QPointF(spinnerSize, spinnerSize) / 2).toPoint());
}
