#pragma once

#include <QWidget>

class DSButton;

// The hover buttons of the trash row under the pointer: restore and delete permanently.
// One instance floats over the list and moves to the hovered row; no row has widgets.
class TrashHoverButtons : public QWidget {
    Q_OBJECT
public:
    explicit TrashHoverButtons(QWidget *parent = nullptr);

    DSButton *restoreButton() const { return m_restore; }
    DSButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void restoreClicked();
    void deleteClicked();

private:
    DSButton *m_restore;
    DSButton *m_delete;
};
