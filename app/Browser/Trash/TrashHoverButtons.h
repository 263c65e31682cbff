#pragma once

#include <QWidget>

class DSButton;
class DSMotion;

// The hover buttons of the trash row under the pointer: restore and delete permanently.
// One instance floats over the list and moves to the hovered row; no row has widgets. They
// fade in where they stand and fade out, taking no clicks on their way out.
class TrashHoverButtons : public QWidget {
    Q_OBJECT
public:
    explicit TrashHoverButtons(QWidget *parent = nullptr);

    DSButton *restoreButton() const { return m_restore; }
    DSButton *deleteButton() const { return m_delete; }

    // Shows them where they now stand, fading in from nothing.
    void appear();
    // Fades them out, then hides them.
    void disappear();
    bool isLeaving() const { return m_leaving; }
    // How far they have faded in, 0 to 1.
    qreal shownLevel() const;

Q_SIGNALS:
    void restoreClicked();
    void deleteClicked();
    // The pointer left them and their buttons.
    void pointerLeft();

protected:
    void leaveEvent(QEvent *event) override;

private:
    DSButton *m_restore;
    DSButton *m_delete;
    DSMotion *m_shown;
    bool m_leaving = false;
};
