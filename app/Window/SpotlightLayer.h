#pragma once

#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightSearchView.h"

#include <QPointer>
#include <QWidget>

class DSTransitionOverlay;

// The search palette over the day feed: a faint backdrop that closes the palette when
// clicked, and the panel 60 points below the top edge, centred. Each opening makes a fresh
// palette (nothing of the last query survives); it comes and goes with a fade and a scale
// from 0.96 on the design's soft spring, drawn as a picture over the host while the live
// palette already takes the keyboard. The layer fills its host and follows its size.
//
// However it closes, the palette gives the keyboard back to where it was before it opened,
// unless the user has put it elsewhere meanwhile. A click on the backdrop gives it to what
// the click would have focused under it (the composer's editor when that was clicked), as
// the click would have without the palette; a click on a button there leaves it where it
// was, as every click on a button does.
class SpotlightLayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int topSpacing = 60;
    // The least room left and right of the panel.
    static constexpr int sideMargin = 20;

    SpotlightLayer(SpotlightSearchModel::Searcher searcher, TimerKit::Scheduler scheduler, QWidget *host);

    // Opens (true) or closes (false) the palette.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The panel while the palette is open (or still leaving); none otherwise.
    SpotlightSearchView *panel() const { return m_panel; }
    // The picture of the layer while it comes or goes; null when still.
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
    void placePanel();
    void dropPanel();
    // The widget under the layer that a click at `position` would focus; none when the click
    // would leave the focus where it is.
    QWidget *clickTakerAt(const QPoint &position);
    void giveFocusBack();

    SpotlightSearchModel::Searcher m_searcher;
    TimerKit::Scheduler m_scheduler;
    QWidget *m_host;
    QPointer<SpotlightSearchView> m_panel;
    bool m_shown = false;
    QPointer<DSTransitionOverlay> m_transition;
    // Where the keyboard was as the palette opened.
    QPointer<QWidget> m_focusBefore;
    // What the click on the backdrop that closes the palette would have focused.
    QPointer<QWidget> m_clickTaker;
};
