#pragma once

#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightSearchView.h"

#include <QPointer>
#include <QWidget>

class DSMotion;
class DSTransitionOverlay;

// The search palette over the day feed: a faint backdrop that closes the palette when
// clicked, and the panel 60 points below the top edge, centred. Each opening makes a fresh
// palette (nothing of the last query survives); it comes and goes with a fade and a scale
// from 0.96 on the design's soft spring: the backdrop fades as it paints, the panel grows in
// as a picture over the live feed while the live panel already takes the keyboard, and the
// whole palette leaves as a picture. Asked for while the feed was off screen, it shows at
// once with the feed. The layer fills its host and follows its size.
//
// However it closes, the palette gives the keyboard back to where it was before it opened,
// unless the user has put it elsewhere meanwhile. A click on the backdrop gives it to what
// the click would have focused under it (the composer's editor when that was clicked),
// wherever it was, as the click would have without the palette; a click on a button there
// leaves it where it was, as every click on a button does. While the palette shows, nothing
// under it takes the keyboard: the view beneath asking for it (a memo brought into view
// hands the composer the keys) leaves it where it was.
class SpotlightLayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int topSpacing = 60;
    // The least room left and right of the panel.
    static constexpr int sideMargin = 20;

    SpotlightLayer(SpotlightSearchModel::Searcher searcher, TimerKit::Scheduler scheduler, QWidget *host);

    // Opens (true) or closes (false) the palette; `animated` false shows or hides it at once
    // (the feed coming on screen with it). A call made while an opening or closing runs
    // (from a signal it sends) is carried out once that one is done.
    void setShown(bool shown, bool animated = true);
    bool isShown() const { return !m_panel.isNull(); }
    // The panel while the palette is open; none otherwise.
    SpotlightSearchView *panel() const { return m_panel; }
    // The picture of the panel while it comes, or of the palette while it goes; null when
    // still.
    DSTransitionOverlay *transition() const;

Q_SIGNALS:
    void picked(const SearchIndex::SearchResult &hit);
    void tagChosen(const QString &tag);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(bool animated);
    void close(bool animated);
    // Ends a coming or going at once.
    void settle();
    void placePanel();
    void dropPanel();
    // The widget under the layer that a click at `position` would focus; none when the click
    // would leave the focus where it is.
    QWidget *clickTakerAt(const QPoint &position);
    void giveFocusBack();
    void keepKeysOffTheFeed(QWidget *from, QWidget *to);
    bool canTakeKeys(const QWidget *widget) const;

    SpotlightSearchModel::Searcher m_searcher;
    TimerKit::Scheduler m_scheduler;
    QWidget *m_host;
    QPointer<SpotlightSearchView> m_panel;
    // The backdrop's and the panel shadow's share of their full strength.
    DSMotion *m_backdrop;
    QPointer<DSTransitionOverlay> m_transition;
    // What the newest call asked for, and whether an opening or closing is under way.
    bool m_wanted = false;
    bool m_wantedAnimated = true;
    bool m_changing = false;
    // Where the keyboard was as the palette opened.
    QPointer<QWidget> m_focusBefore;
    // What the click on the backdrop that closes the palette would have focused.
    QPointer<QWidget> m_clickTaker;
};
