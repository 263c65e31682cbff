#pragma once

#include <QWidget>
#include <optional>

class EmptyFeedSymbol;
class PlainLabel;

// What the feed shows while the timeline holds no memo: a search that found nothing, or a
// journal without memos yet, whose pencil breathes slowly while it is on screen.
class EmptyFeedView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyFeedView(QWidget *parent = nullptr);

    // No query: the empty journal.
    void bind(const std::optional<QString> &searchQuery);

    QString title() const;
    QString subtitle() const;
    QString symbol() const;
    bool isBreathing() const;
    EmptyFeedSymbol *icon() const { return m_icon; }

private:
    EmptyFeedSymbol *m_icon;
    PlainLabel *m_title;
    PlainLabel *m_subtitle;
};
