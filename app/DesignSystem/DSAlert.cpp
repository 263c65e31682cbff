#include "DesignSystem/DSAlert.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int alertButtonHeight = 30;
constexpr int alertButtonMinimumWidth = 72;
constexpr int alertMinimumTextWidth = 280;
// The column QMessageBox keeps where its icon would stand.
constexpr int iconColumn = 15;

void alertLabelLook(QLabel *label, const QFont &font, const QColor &color)
{
    if (!label)
        return;
    // Titles and messages carry outside text (memo titles, file names, replies): never HTML.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

} // namespace

DSAlert::DSAlert(const QString &title, const QString &message, QWidget *parent)
    : QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, parent)
{
    setTextFormat(Qt::PlainText);
    // The alert itself holds the focus while no choice does: Tab starts the round of the
    // choices from there and never comes back to it; a click beside the choices does.
    setFocusPolicy(Qt::ClickFocus);
    if (!message.isEmpty())
        setInformativeText(message);
    DSThemeChange::onChange(*this, [this] { applyLook(); });
}

QAbstractButton *DSAlert::addChoice(const QString &text, ButtonRole role)
{
    if (role == RejectRole || role == NoRole) {
        QPushButton *button = addButton(text, role);
        // Return presses it only while it has the focus, never as the alert's default.
        button->setAutoDefault(false);
        button->setFont(DS::Fonts::ui(13));
        button->setFixedHeight(alertButtonHeight);
        button->setMinimumWidth(std::max(alertButtonMinimumWidth, button->sizeHint().width()));
        return button;
    }
    auto *button = new DSButton(
        std::make_unique<DSPrimaryButtonStyle>(role == DestructiveRole ? &DS::Colors::error : &DS::Colors::accent));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(alertButtonHeight);
    // Never narrower than its label with the style's padding: three long choices widen the
    // alert instead.
    button->setMinimumWidth(std::max(alertButtonMinimumWidth, button->sizeHint().width()));
    addButton(button, role);
    return button;
}

void DSAlert::setDefaultChoice(QAbstractButton *button)
{
    m_defaultChoice = button;
}

void DSAlert::setDismissibleWithoutAnswer(bool dismissible)
{
    m_dismissible = dismissible;
}

void DSAlert::setOpensByItself(bool byItself)
{
    if (!byItself) {
        delete m_keysHeld;
        return;
    }
    if (m_keysHeld)
        return;
    // Moved by Qt's animation clock like the design's motions (a pause would run on a timer of
    // its own), so tests hold it on theirs.
    m_keysHeld = new QVariantAnimation(this);
    m_keysHeld->setStartValue(0);
    m_keysHeld->setEndValue(1);
    m_keysHeld->setDuration(quietBeforeKeysMs);
}

bool DSAlert::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && m_keysHeld
        && m_keysHeld->state() == QAbstractAnimation::Running) {
        // Still typing for what he was in: dropped, and the wait starts again. No shortcut
        // takes it either.
        if (type == QEvent::KeyPress) {
            m_keysHeld->stop();
            m_keysHeld->start();
        }
        event->accept();
        return true;
    }
    return QMessageBox::event(event);
}

QAbstractButton *DSAlert::returnChoice() const
{
    if (m_defaultChoice)
        return m_defaultChoice;
    if (defaultButton())
        return defaultButton();
    const QList<QAbstractButton *> all = buttons();
    return all.size() == 1 ? all.first() : safeChoice();
}

QAbstractButton *DSAlert::safeChoice() const
{
    if (escapeButton())
        return escapeButton();
    QAbstractButton *found = nullptr;
    for (QAbstractButton *button : buttons()) {
        const ButtonRole role = buttonRole(button);
        if (role != RejectRole && role != NoRole)
            continue;
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

void DSAlert::applyLook()
{
    alertLabelLook(findChild<QLabel *>(QStringLiteral("qt_msgbox_label")), DS::Fonts::ui(titleSize, QFont::DemiBold),
                   DS::Colors::primaryText());
    alertLabelLook(findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")), DS::Fonts::ui(messageSize),
                   DS::Colors::secondaryText());
}

void DSAlert::showEvent(QShowEvent *event)
{
    applyLook();
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        // The box keeps a 15-point column where its icon would stand: the texts begin as far
        // from the left edge as the buttons end from the right one.
        grid->setContentsMargins(7, 20, 22, 18);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(10);
        // The buttons span that column too: they keep the texts' margin when they fill the row.
        if (auto *choices = findChild<QDialogButtonBox *>())
            choices->setContentsMargins(iconColumn, 0, 0, 0);
        // A short question still gets an alert of a readable width. Set on the texts'
        // column, not as the labels' own minimum, which would replace the width a title
        // needs: a longer one would be cut instead of widening the alert.
        if (QLabel *title = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(title), &row, &column, &rowSpan, &columnSpan);
            grid->setColumnMinimumWidth(column, alertMinimumTextWidth);
        }
    }
    // Return is answered here, never by the box's own default handling; the push button
    // Return presses while no choice is focused is outlined as the default.
    QAbstractButton *onReturn = returnChoice();
    for (QAbstractButton *button : buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setAutoDefault(false);
            push->setDefault(push == onReturn);
        }
    }
    // No choice focused at first: a stray Space presses nothing, a stray Return gives the
    // Return answer.
    setFocus(Qt::OtherFocusReason);
    if (m_keysHeld && !event->spontaneous()) {
        m_keysHeld->stop();
        m_keysHeld->start();
    }
    QMessageBox::showEvent(event);
}

void DSAlert::hideEvent(QHideEvent *event)
{
    QMessageBox::hideEvent(event);
    // The window the alert was over gets the keys back (its shortcuts work only while it is
    // active); not every window manager gives them back by itself.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && !event->spontaneous())
        owner->activateWindow();
}

void DSAlert::paintEvent(QPaintEvent *)
{
    // Painted rather than set as a palette, so a change of theme shows at once; the outline
    // sets it off from the window below where no window manager draws a frame.
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::elevatedBackground());
    painter.setPen(DS::Colors::border());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DSAlert::keyPressEvent(QKeyEvent *event)
{
    if (m_dismissible && event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // A focused choice takes its Return by the application's keyboard rule (DSKeyboardRules)
    // before it comes here: this is Return with no choice focused.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (QAbstractButton *choice = returnChoice()) {
            choice->click();
            return;
        }
    }
    QMessageBox::keyPressEvent(event);
}

void DSAlert::closeEvent(QCloseEvent *event)
{
    // Qt's box refuses a close it cannot count as its escape button's press.
    if (m_dismissible) {
        QDialog::closeEvent(event);
        return;
    }
    QMessageBox::closeEvent(event);
}
