#pragma once

#include <QPointer>
#include <QWidget>

class DSButton;
class DSTransitionOverlay;
class MemoCardModel;
class MemoCardToolbar;
class QLabel;

// The card's first row: the date (a button that moves the memo to another day), the mood,
// the pin badge, and on the right the show-content button of a hidden memo and the hover
// toolbar. The toolbar is built the first time the card is hovered; its items move in from
// the row's trailing edge with a fade, each after its own delay, and leave the same way.
class MemoCardHeader : public QWidget {
    Q_OBJECT
public:
    explicit MemoCardHeader(MemoCardModel *model, QWidget *parent = nullptr);

    void refresh();

    // The fonts of the date and the mood.
    static QFont timeFont();
    static QFont moodFont();

    DSButton *dateButton() const { return m_dateButton; }
    QLabel *moodLabel() const { return m_mood; }
    QLabel *pinBadge() const { return m_pin; }
    DSButton *showContentButton() const { return m_showContent; }
    // Null until the card was first hovered.
    MemoCardToolbar *toolbar() const { return m_toolbar; }
    // The pictures of the toolbar's items while they come or go; null when still.
    DSTransitionOverlay *toolbarMotion() const;

Q_SIGNALS:
    void dateClicked();

private:
    void refreshPinBadge();
    void moveToolbar(bool show);
    void trackToolbarMotion(DSTransitionOverlay *overlay);

    MemoCardModel *m_model;
    DSButton *m_dateButton;
    QLabel *m_mood;
    QLabel *m_pin;
    DSButton *m_showContent;
    MemoCardToolbar *m_toolbar = nullptr;
    int m_pinState = -1;
    QPointer<DSTransitionOverlay> m_toolbarMotion;
};
