/*
 * Builds a card's row of icon buttons from the model's item list and sends clicks back to the
 * model as actions. A refresh compares the items last built with the model's current ones,
 * replaces the buttons only if they differ, then updates the search tint and the read-aloud state
 * on whatever buttons exist. The "more" action is handled here instead, by a menu refilled from
 * the model at each opening.
 */
#include "Editor/Card/MemoCardToolbar.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSTintedToolbarButtonStyle.h"
#include "Editor/Card/MemoCardModel.h"

#include <QHBoxLayout>
#include <QMenu>

namespace {

constexpr qreal symbolSize = 11;

} // namespace

MemoCardToolbar::MemoCardToolbar(MemoCardModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    rebuild();
}

// Items and buttons are parallel lists filled in the same order, so an item's index finds its
// button. Null when the model does not offer the action, which callers must check.
DSButton *MemoCardToolbar::button(MemoCardAction action) const
{
    for (int index = 0; index < m_items.size(); ++index)
        if (m_items[index].action == action)
            return m_buttons[index];
    return nullptr;
}

void MemoCardToolbar::refresh()
{
    // Comes before any button lookup, because a rebuild deletes the old buttons and would leave
    // earlier pointers dangling.
    if (m_items != m_model->toolbarItems())
        rebuild();
    // A repaint is enough: the style's colour function reads the search state from the model.
    if (DSButton *search = button(MemoCardAction::memoSearch))
        search->update();
    DSButton *readAloud = button(MemoCardAction::readAloud);
    const bool synthesizing = readAloud && m_model->isTTSSynthesizing();
    if (readAloud) {
        // While the audio is produced a small spinner stands in for the speaker, and a click
        // starts nothing.
        readAloud->setEnabled(!synthesizing);
        for (const MemoCardToolbarItem &item : std::as_const(m_items))
            if (item.action == MemoCardAction::readAloud)
                readAloud->setSymbol(synthesizing ? QString() : item.symbol, symbolSize);
    }
    // The spinner is a child of the button, so a rebuild during synthesis deletes both; the
    // QPointer then reads null and a new spinner is made here.
    if (synthesizing && !m_readAloudSpinner) {
        m_readAloudSpinner = new DSSpinner(12, readAloud, &DS::Colors::secondaryText);
        // The size hint is used because a button just rebuilt may not be laid out yet. A hint 24
        // wide puts the spinner at x = (24 - 12) / 2 = 6.
        const QSize place = readAloud->sizeHint();
        m_readAloudSpinner->move((place.width() - 12) / 2, (place.height() - 12) / 2);
        m_readAloudSpinner->show();
    } else if (!synthesizing && m_readAloudSpinner) {
        delete m_readAloudSpinner;
    }
}

void MemoCardToolbar::rebuild()
{
    // Safe also inside a button's own click: Qt guards the sender it may lose.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = m_model->toolbarItems();
    for (const MemoCardToolbarItem &item : m_items) {
        std::unique_ptr<DSButtonStyle> style;
        if (item.action == MemoCardAction::memoSearch) {
            MemoCardModel *model = m_model;
            style = std::make_unique<DSTintedToolbarButtonStyle>(
                [model] { return model->showMemoSearch() ? DS::Colors::accent() : DS::Colors::secondaryText(); });
        } else {
            style = std::make_unique<DSToolbarButtonStyle>(false);
        }
        auto *button = new DSButton(std::move(style), this);
        button->setSymbol(item.symbol, symbolSize);
        button->setToolTip(item.tooltip);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        const MemoCardAction action = item.action;
        if (action == MemoCardAction::more)
            connect(button, &QAbstractButton::clicked, this, &MemoCardToolbar::openMoreMenu);
        else
            connect(button, &QAbstractButton::clicked, m_model, [model = m_model, action] { model->trigger(action); });
        layout()->addWidget(button);
        m_buttons.append(button);
    }
}

void MemoCardToolbar::fillMenu()
{
    m_menu->clear();
    for (const MemoCardMenuEntry &entry : m_model->menuEntries()) {
        if (entry.action == MemoCardAction::divider) {
            m_menu->addSeparator();
            continue;
        }
        const MemoCardAction action = entry.action;
        m_menu->addAction(entry.title, m_model, [model = m_model, action] { model->trigger(action); });
    }
}

void MemoCardToolbar::openMoreMenu()
{
    if (!m_menu) {
        // Owned by the toolbar, not by the button, so the menu outlives a rebuild.
        m_menu = new QMenu(this);
        m_menu->setFont(DS::Fonts::ui(13));
    }
    // Filled before the menu's width is measured below: a button 24 wide and a menu 180 wide give
    // x = 24 - 180 = -156.
    fillMenu();
    // Below its button, right edges aligned: the button ends the card's row.
    DSButton *anchor = button(MemoCardAction::more);
    m_menu->popup(anchor ? anchor->mapToGlobal(QPoint(anchor->width() - m_menu->sizeHint().width(), anchor->height()))
                         : QCursor::pos());
}

DSSpinner *MemoCardToolbar::readAloudSpinner() const
{
    return m_readAloudSpinner;
}
