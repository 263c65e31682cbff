#pragma once

#include "Core/Extensions/ListSplice.h"
#include "Core/Extensions/RowHeightTree.h"

#include "DesignSystem/DSAnimation.h"
#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>
#include <optional>

// The room around the rows of a VirtualRowArea: beside them, above the first and below the
// last, and between two rows.
struct VirtualRowSpacing {
    int side = 24;
    int vertical = 24;
    int row = 16;
};

class DSTransitionOverlay;

// A vertical list that builds widgets only for the rows near the visible area and reuses
// them for other rows by binding them anew. Row heights live in a prefix-sum tree: measured
// at the current width once a row has been built, estimated before. When heights above the
// top visible row change, that row stays where it is on screen.
//
// Rows are identified across reloads by an identity the source gives: a reload keeps the
// measured heights and widgets of the rows that remain; rows that were not there before move
// in from the top while fading in, and rows that went fade out. A reload that keeps no row
// is a new list and shows at once. A list seen from its very top, or reloaded from the top,
// shows its first rows whatever arrived; otherwise the top visible row stays in place.
//
// Scrolling to a row follows the row, not an offset computed from estimates: the offset is
// worked out again as rows are measured on the way, until the row holds still where asked.
//
// Tab and Shift+Tab go through the rows in their order, among the rows built around the
// visible ones, whichever widget shows which row; from the place of a row scrolled away with
// the focus they go on from that row, bringing its neighbour into view.
// The day feed, the trash and the month overview each show their rows in one.
class VirtualRowArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Alignment { top, center, bottom };
    using Spacing = VirtualRowSpacing;

    // What the area shows. Widgets of one kind can show any row of that kind.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int rowCount() const = 0;
        virtual qint64 rowIdentity(int row) const = 0;
        virtual int rowKind(int row) const = 0;
        virtual QWidget *createRow(int kind, QWidget *parent) = 0;
        virtual void bindRow(QWidget *widget, int row) = 0;
        virtual int estimatedHeight(int row) const = 0;
    };

    explicit VirtualRowArea(Source &source, QWidget *parent = nullptr, Spacing spacing = {});

    // Where a reload leaves the visible area.
    enum class ReloadPosition { keepTopRow, top };
    // How spliced rows come and go: inserted rows move in and removed ones fade out, or both
    // simply show as they are.
    enum class Arrival { fadeIn, atOnce };

    const Spacing &spacing() const { return m_spacing; }

    // The rows changed: rebinds every built widget and keeps the top visible row in place,
    // fading rows in and out as they come and go; or shows a new list from its top, at once.
    void reload(ReloadPosition position = ReloadPosition::keepTopRow);
    // The rows changed only where `splices` say (applied in order) and every other row keeps
    // its identity: as reload() keeping the top row, but the source is asked only about the
    // inserted rows, so one row arriving in a long list costs that row, not the list. Splices
    // that do not lead to the source's row count reload instead.
    void spliceRows(const ListSplices &splices, Arrival arrival = Arrival::fadeIn);
    // The same rows show something else (selection marks): rebinds the built widgets.
    void rebind();
    // One row shows something else: binds its widget anew, when it is built, and measures it.
    void rebindRow(int row);
    // The first row aligned to the top shows the list's top margin too, and the last row
    // aligned to the bottom its bottom margin: the ends of the list.
    // The scroll glides along `motion`: an ease-out of 0.24 s unless told.
    void scrollToRow(int row, Alignment alignment, const DS::Animation &motion = glide());
    static const DS::Animation &glide();
    // A bar floating over the list's bottom edge covers `height` of it: the rows end above the
    // bar, so the last one scrolls clear of it and none lies unseen under it.
    void setCoveredBottom(int height) { setViewportMargins(0, 0, 0, height); }
    // Scrolling to a row glides and rows come and go with a fade; off in tests.
    void setAnimated(bool animated) { m_animated = animated; }
    // The glide to a row, which tests step through with setCurrentTime().
    QVariantAnimation &scrollAnimation() { return m_scrollAnimation; }

    const RowHeightTree &heights() const { return m_heights; }
    // The content offset of the row's top edge.
    qint64 rowTop(int row) const;
    // Rows whose widgets are placed, and every widget built so far, placed or kept for reuse.
    QList<int> builtRows() const;
    int liveWidgetCount() const { return int(m_built.size() + m_spare.size()); }
    QWidget *widgetForRow(int row) const;
    // The rows the visible area shows, first and last; -1 when none.
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    // Identities new at the last reload: the rows that move in.
    const QSet<qint64> &enteredAtLastReload() const { return m_entered; }
    // The pictures of rows coming and going while they move; null when none move.
    DSTransitionOverlay *enteringRows() const;
    DSTransitionOverlay *leavingRows() const;

Q_SIGNALS:
    // After each placement: the rows the visible area shows.
    void visibleRowsChanged(int first, int last);
    // Rows already on screen moved (a scroll, a reload, a row above changing its height),
    // with no pointer event: what lies under a still pointer may be another row now.
    void rowsMoved();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Built {
        QWidget *widget = nullptr;
        int row = -1;
        int kind = 0;
        bool bound = false;
    };

    int contentWidth() const;
    int measure(QWidget *widget) const;
    void updateScrollRange();
    void setScrollValue(qint64 value);
    void layoutRows();
    QWidget *takeWidget(int row, int kind, qint64 identity, bool &bound);
    // Hides a row widget going out of use, kept for reuse.
    void retire(qint64 identity, const Built &built);
    void scheduleLayout();
    bool isOnScreen(int row, qint64 scrollY, int viewportHeight) const;
    // Makes the next row beyond the visible area on a later turn of the event loop.
    void scheduleOffScreenRows();
    // The rows changed: holds the anchor row (or the top) in place, follows the scroll target,
    // lays out and fades the rows that came and went.
    void finishReload(bool fromTop, int anchorRow, qint64 anchorDelta, int targetRow, bool keepsTarget,
                      const QSet<qint64> &going);
    void fadeOutRowsGoing(const QSet<qint64> &going);
    void fadeInRowsEntered();
    qint64 alignedOffset(int row, Alignment alignment) const;
    qint64 maximumOffset() const;
    // Moves to the scroll target, measuring on the way, until it holds still; then forgets it.
    void settleOnTarget();
    // Builds at once the rows near the visible ones that wait for a later turn.
    void buildDeferredRows();
    // Scrolls the row just into view, from whichever side it lies, and builds the rows around.
    void bringIntoView(int row);
    // The row the focus is in, or whose place it holds once that row was scrolled away.
    std::optional<int> rowHolding(const QWidget &focus) const;

    struct RetiredFocus {
        qint64 identity = 0;
        int row = -1;
    };

    struct ScrollTarget {
        qint64 identity = 0;
        int row = -1;
        Alignment alignment = Alignment::top;
    };

    Source &m_source;
    const Spacing m_spacing;
    RowHeightTree m_heights;
    QList<qint64> m_identities;
    QHash<qint64, int> m_measured; // identity -> measured height at the current width
    QHash<qint64, Built> m_built;  // identity -> its placed widget
    QList<Built> m_spare;          // widgets kept for reuse
    QSet<qint64> m_entered;
    // Built widgets whose content asked for a new layout since they were last measured.
    QSet<QObject *> m_stale;
    QPointer<DSTransitionOverlay> m_entering;
    QPointer<DSTransitionOverlay> m_leaving;
    QVariantAnimation m_scrollAnimation;
    QTimer m_offScreenRows;
    std::optional<ScrollTarget> m_scrollTarget;
    // The last row retired while holding the focus.
    std::optional<RetiredFocus> m_retiredFocus;
    qint64 m_scrollStart = 0;
    int m_measuredWidth = -1;
    bool m_inLayout = false;
    bool m_layoutPending = false;
    bool m_animated = true;
};
