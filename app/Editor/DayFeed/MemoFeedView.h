#pragma once

#include "Core/Ui/VirtualRowArea.h"
#include "Editor/Card/MemoCardWidget.h"
#include "Editor/DayFeed/DayFeedController.h"

#include <QWidget>

class DSButton;
class DSShadowLayer;
class MemoRowView;
class SearchSummaryBar;

// The memo feed: the search summary, the memos with their day headers, the paging footer,
// in one virtualised column, with the two jump buttons floating in the bottom-trailing
// corner. Scrolling the footer into view pages on.
class MemoFeedView : public QWidget, private VirtualRowArea::Source {
    Q_OBJECT
public:
    MemoFeedView(DayFeedController &controller, MemoCardFactory cardFactory, QWidget *parent = nullptr);

    VirtualRowArea *area() const { return m_area; }
    DSButton *jumpToTopButton() const { return m_jumpUp; }
    DSButton *jumpToBottomButton() const { return m_jumpDown; }
    // The built widget of a memo (by its position in the display list); null when not built.
    MemoRowView *memoRow(int row) const;
    SearchSummaryBar *searchSummary() const;
    // The batch toolbar floats over the feed's bottom `height`: rows and jump buttons keep
    // above it.
    void setCoveredBottom(int height);
    // The area's row of a memo's position in the display list.
    int areaRow(int memoRow) const { return memoRow + (m_hasSummary ? 1 : 0); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Kind { summaryKind, memoKind, footerKind };

    int rowCount() const override;
    qint64 rowIdentity(int row) const override;
    int rowKind(int row) const override;
    QWidget *createRow(int kind, QWidget *parent) override;
    void bindRow(QWidget *widget, int row) override;
    int estimatedHeight(int row) const override;

    void reload();
    void refreshRows();
    void placeJumpButtons();
    void visibleRowsChanged(int first, int last);

    DayFeedController &m_controller;
    MemoCardFactory m_cardFactory;
    VirtualRowArea *m_area;
    QWidget *m_jumpButtons;
    DSShadowLayer *m_jumpShadows;
    DSButton *m_jumpUp;
    DSButton *m_jumpDown;
    // What the area was last loaded with.
    bool m_hasSummary = false;
    DayFeedController::Footer m_footer = DayFeedController::Footer::none;
    bool m_awaitsFirstRows = false;
    bool m_footerInView = false;
    int m_coveredBottom = 0;
};
