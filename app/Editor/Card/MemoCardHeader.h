#pragma once

#include <QWidget>

class DSButton;
class MemoCardModel;
class MemoCardToolbar;
class QLabel;

// The card's first row: the date (a button that moves the memo to another day), the mood,
// the pin badge, and on the right the show-content button of a hidden memo and the hover
// toolbar. The toolbar is built the first time the card is hovered.
class MemoCardHeader : public QWidget {
    Q_OBJECT
public:
    explicit MemoCardHeader(MemoCardModel *model, QWidget *parent = nullptr);

    void refresh();

    DSButton *dateButton() const { return m_dateButton; }
    QLabel *moodLabel() const { return m_mood; }
    QLabel *pinBadge() const { return m_pin; }
    DSButton *showContentButton() const { return m_showContent; }
    // Null until the card was first hovered.
    MemoCardToolbar *toolbar() const { return m_toolbar; }

Q_SIGNALS:
    void dateClicked();

private:
    void refreshPinBadge();

    MemoCardModel *m_model;
    DSButton *m_dateButton;
    QLabel *m_mood;
    QLabel *m_pin;
    DSButton *m_showContent;
    MemoCardToolbar *m_toolbar = nullptr;
    int m_pinState = -1;
};
