#pragma once

#include "Editor/DayFeed/DayFeedController.h"

#include <QWidget>

class DSButton;
class DSSpinner;
class PlainLabel;

// The end of the feed: a small turning indicator and "正在加载笔记..." while a timeline
// loads, else the load-more control while more memos wait.
class FeedFooterView : public QWidget {
    Q_OBJECT
public:
    explicit FeedFooterView(DayFeedController &controller, QWidget *parent = nullptr);

    void bind(DayFeedController::Footer footer);
    DSButton *loadMoreButton() const { return m_loadMore; }
    QString loadingText() const;
    bool isLoading() const;
    DSSpinner *loadingSpinner() const { return m_spinner; }

private:
    DSSpinner *m_spinner;
    PlainLabel *m_loading;
    DSButton *m_loadMore;
};
