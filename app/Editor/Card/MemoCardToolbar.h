#pragma once

#include "Editor/Card/MemoCardAction.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class DSButton;
class DSSpinner;
class MemoCardModel;

// The icon buttons a card shows while the pointer rests on it, ending in the "more" menu.
// Built when the card is first hovered; the menu is built when first opened.
class MemoCardToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MemoCardToolbar(MemoCardModel *model, QWidget *parent = nullptr);

    // Follows the model's items (rebuilt only when they change) and the search state.
    void refresh();

    const QList<DSButton *> &buttons() const { return m_buttons; }
    DSButton *button(MemoCardAction action) const;
    // Turns in the read-aloud button while its audio is produced; null otherwise.
    DSSpinner *readAloudSpinner() const;
    // The "more" menu, once it was opened.
    QMenu *moreMenu() const { return m_menu; }
    // Opens the "more" menu under its button (without waiting for it to close).
    void openMoreMenu();

private:
    void rebuild();
    void fillMenu();

    MemoCardModel *m_model;
    QList<MemoCardToolbarItem> m_items;
    QList<DSButton *> m_buttons;
    QPointer<QMenu> m_menu;
    QPointer<DSSpinner> m_readAloudSpinner;
};
