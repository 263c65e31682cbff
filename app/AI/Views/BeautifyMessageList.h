#pragma once

#include <QList>
#include <QWidget>

class BeautifyChatBubble;
class BeautifyChatModel;
class DSMotion;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The rewrite chat's conversation: a hint while it is empty, otherwise one bubble per
// message in a scrolling column that scrolls smoothly to the last message as messages arrive.
class BeautifyMessageList : public QWidget {
    Q_OBJECT
public:
    explicit BeautifyMessageList(BeautifyChatModel &model, QWidget *parent = nullptr);

    QWidget *emptyState() const { return m_emptyState; }
    QScrollArea *scrollArea() const { return m_scroll; }
    const QList<BeautifyChatBubble *> &bubbles() const { return m_bubbles; }
    bool isScrolling() const;

    // Only its minimum: the presets above get their room first, the list takes what is left.
    QSize sizeHint() const override { return minimumSize(); }

private:
    QWidget *buildEmptyState();
    void syncBubbles();
    void scrollToLast();

    BeautifyChatModel &m_model;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_emptyState = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<BeautifyChatBubble *> m_bubbles;
    // Set when the count changes: the next growth of the column scrolls to its end.
    bool m_followLast = false;
    DSMotion *m_scrollMotion = nullptr;
};
