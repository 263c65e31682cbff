/*
 * Stacks the composer region above either the feed or the empty state, floats the batch toolbar
 * over the bottom edge, and turns the controller's signals into visibility, geometry and fades.
 * The controller holds the state; the view remembers only what it last showed, to tell a real
 * change from a repeated signal. A mode or batch signal first runs a begin step that pictures the
 * old look, then an apply step that changes the widgets, which relies on the order of the
 * connections. Toolbar clicks go back to the controller, deletion by way of a confirmation.
 */
#include "Editor/DayFeed/DayFeedView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/Card/MemoCardFontWarmUp.h"
#include "Editor/DayFeed/BatchToolbar.h"
#include "Editor/DayFeed/EmptyFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/StandInMemoCard.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QDialog>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The composer's place: it takes the composer's own height, all of the column's in focus
// writing mode.
QWidget *makeComposerRegion(QWidget *parent)
{
    auto *region = new QWidget(parent);
    region->setObjectName(QStringLiteral("composerRegion"));
    auto *column = new QVBoxLayout(region);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return region;
}

} // namespace

DayFeedView::DayFeedView(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("dayFeed"));
    // Overwrites the caller's value, and must come before the controller copies this setup: cards
    // offer history only when there is a factory to build the sheet.
    m_setup.controller.offersHistory = bool(m_setup.versionSheet);
    if (!m_setup.cardFactory)
        m_setup.cardFactory = StandInMemoCard::factory();
    if (!m_setup.confirm)
        m_setup.confirm = DayFeedSeams::messageBoxConfirm();
    m_controller = std::make_unique<DayFeedController>(m_setup.controller);
    m_shownBrowse = m_controller->isBrowseMode();
    m_shownFocus = m_controller->isFocusWritingMode();
    m_shownSelecting = m_controller->batch().isSelecting();
    // Connected before every view of the column, so the pictures of a transition show the
    // look from before the change.
    connect(m_controller.get(), &DayFeedController::modeChanged, this, &DayFeedView::beginModeTransition);
    // Qt calls slots in the order they were connected, so this runs ahead of applyBatch, which
    // shows or hides the toolbar.
    connect(m_controller.get(), &DayFeedController::batchChanged, this, &DayFeedView::beginBatchTransition);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_composerRegion = makeComposerRegion(this);
    column->addWidget(m_composerRegion);
    m_lower = new QStackedWidget(this);
    m_feed = new MemoFeedView(*m_controller, m_setup.cardFactory, m_lower);
    m_empty = new EmptyFeedView(m_lower);
    m_lower->addWidget(m_feed);
    m_lower->addWidget(m_empty);
    column->addWidget(m_lower, 1);

    m_toolbar = new BatchToolbar(*m_controller, this);
    m_toolbar->hide();

    DayFeedController *controller = m_controller.get();
    connect(controller, &DayFeedController::modeChanged, this, &DayFeedView::applyMode);
    connect(controller, &DayFeedController::contentChanged, this, &DayFeedView::applyContent);
    // The selection counts over the displayed rows, so a change of content can alter the toolbar's
    // numbers without any batchChanged.
    connect(controller, &DayFeedController::contentChanged, this, &DayFeedView::applyBatch);
    connect(controller, &DayFeedController::batchChanged, this, &DayFeedView::applyBatch);
    connect(controller, &DayFeedController::versionHistoryRequested, this, &DayFeedView::showVersionHistory);
    connect(m_toolbar, &BatchToolbar::deleteRequested, this, &DayFeedView::confirmDelete);
    connect(m_toolbar, &BatchToolbar::exportRequested, this, [this] {
        m_controller->exportSelectedMemos(window(),
                                          m_setup.saveChooser ? *m_setup.saveChooser : SaveFileChooser::shared());
    });
    // Moves the composer's part out of m_setup, so nothing may read m_setup.composer after this.
    m_composer = std::make_unique<DayFeedComposerBinding>(*m_controller, m_setup.controller,
                                                          std::move(m_setup.composer), m_composerRegion);
    // The starting state is not announced by a signal, so the first look is applied by hand. The
    // toolbar was already hidden above.
    applyMode();
    applyContent();
}

DayFeedView::~DayFeedView() = default;

void DayFeedView::setExternalTargetKey(const std::optional<QString> &rowKey)
{
    m_controller->scrollTargets().setExternalTargetKey(rowKey);
}

void DayFeedView::displayConfigChanged()
{
    m_controller->displayConfigChanged();
    m_composer->displayConfigChanged();
}

void DayFeedView::leftForAnotherPage()
{
    m_controller->leftForAnotherPage();
    m_composer->leftForAnotherPage();
}

void DayFeedView::beginModeTransition()
{
    const bool browse = m_controller->isBrowseMode();
    const bool focus = m_controller->isFocusWritingMode();
    // Submitting also arrives as modeChanged but alters neither flag, so it causes no fade.
    if (browse == m_shownBrowse && focus == m_shownFocus)
        return;
    m_shownBrowse = browse;
    m_shownFocus = focus;
    // The composer or the feed comes or goes: the whole column fades to its new look.
    DSTransitionOverlay::crossFade(this, DS::Anims::contentFade());
}

void DayFeedView::beginBatchTransition()
{
    const bool selecting = m_controller->batch().isSelecting();
    if (selecting == m_shownSelecting)
        return;
    // Recorded even while the view is hidden, so that the next change is compared with the current
    // state and not an outdated one.
    m_shownSelecting = selecting;
    if (!isVisible())
        return;
    // The selection marks and the header's button fade; the toolbar moves in from the
    // bottom edge (applyBatch) or out to it.
    if (selecting) {
        // Taken while the toolbar is still hidden; applyBatch needs this picture of the old look
        // for the toolbar's entrance.
        m_beforeToolbar = DSTransitionOverlay::snapshot(this);
        DSTransitionOverlay::crossFade(m_lower, DS::Anims::contentFade());
    } else {
        DSTransitionOverlay::crossFade(m_lower, DS::Anims::contentFade());
        // The toolbar is still in place at this point, because applyBatch hides it later during
        // the same signal.
        if (m_toolbar->isVisible())
            DSTransitionOverlay::leave(this, {{m_toolbar, QPointF(0, m_toolbar->height()), {}}},
                                       DS::Anims::contentFade());
    }
}

void DayFeedView::applyMode()
{
    m_composerRegion->setVisible(!m_controller->isBrowseMode());
    m_lower->setVisible(!m_controller->isFocusWritingMode());
    // A memo on its way leaves the composer free for the next one; only the rows wait.
    DSFocusKeeper::setEnabled(*m_lower, !m_controller->isSubmitting());
    DSFocusKeeper::setEnabled(*m_toolbar, !m_controller->isSubmitting());
}

void DayFeedView::applyContent()
{
    const bool empty = m_controller->showsEmptyState();
    // Bound before the page is switched, so the empty state already has its text when it appears.
    // Outside a search it receives no query.
    if (empty)
        m_empty->bind(m_controller->searchQuery());
    m_lower->setCurrentWidget(empty ? static_cast<QWidget *>(m_empty) : m_feed);
}

void DayFeedView::applyBatch()
{
    // Read before the toolbar is made visible below, after which isHidden() could no longer tell
    // an entrance from a refresh.
    const bool entering = m_controller->batch().isSelecting() && m_toolbar->isHidden();
    // Gone once the selection ends, by its own "取消" or "删除" too: the focus stays in place.
    DSFocusKeeper::setVisible(*m_toolbar, m_controller->batch().isSelecting());
    // Refreshed before it is placed, since its height is taken from the size hint, and placed
    // before the entrance is animated.
    m_toolbar->refresh();
    placeToolbar();
    if (entering && !m_beforeToolbar.isNull())
        DSTransitionOverlay::enter(this, m_beforeToolbar, {{m_toolbar, QPointF(0, m_toolbar->height()), {}}},
                                   DS::Anims::contentFade());
    // The picture serves one entrance only. If it were kept, a selection begun while the view is
    // hidden, which takes no new picture, would animate from an old look.
    m_beforeToolbar = QPixmap();
}

// The toolbar lies outside the layout, so it has to be placed by hand after each resize and batch
// change. In a view 600 high with a toolbar 48 high it sits at y = 552 and the feed learns that
// its lowest 48 are covered; with the toolbar hidden it learns 0.
void DayFeedView::placeToolbar()
{
    const int height = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, this->height() - height, width(), height);
    m_toolbar->raise();
    m_feed->setCoveredBottom(m_toolbar->isHidden() ? 0 : height);
}

void DayFeedView::confirmDelete()
{
    if (m_controller->selectedCount() == 0)
        return;
    // The answer may come after the view and its controller are gone, so the callback holds a
    // guarded pointer and then does nothing.
    QPointer<DayFeedController> controller(m_controller.get());
    m_setup.confirm(this, m_controller->deleteQuestion(), [controller] {
        if (controller)
            controller->deleteSelectedMemos();
    });
}

void DayFeedView::showVersionHistory(const Memo &memo, const QDate &day)
{
    if (!m_setup.versionSheet)
        return;
    // A restore can end after the dialog has closed, so both callbacks depend on this guarded
    // pointer and not on the sheet or the view.
    QPointer<DayFeedController> controller(m_controller.get());
    QDialog *sheet = m_setup.versionSheet(
        m_controller->model().versionStore(), memo, day,
        [controller](const QDate &restoredDay) {
            if (controller)
                controller->versionRestored(restoredDay);
        },
        [controller](const QString &reason) {
            if (controller)
                controller->model().reportError(QStringLiteral("版本恢复失败：") + reason);
        },
        this);
    // The factory may decline by returning null; then nothing opens.
    if (!sheet)
        return;
    // The sheet deletes itself on closing, so no pointer to it is kept here.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void DayFeedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const DisplayConfig display =
        m_setup.controller.displayConfig ? m_setup.controller.displayConfig() : DisplayConfig::defaultConfig();
    // Started ahead of feedShown(), whose first call loads the memos, so the warm-up is under way
    // before that load begins.
    MemoCardFontWarmUp::startOnce(this, display.bodyFontSize, display.tagFontSize);
    m_controller->feedShown();
    m_composer->feedShown();
}

void DayFeedView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_controller->feedHidden();
    m_composer->feedHidden();
}

void DayFeedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The composer is given the height of the whole column, not that of its own region, because
    // focus writing lets it fill the column.
    m_composer->feedResized(height());
    placeToolbar();
}

void DayFeedView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), DS::Colors::appBackground());
}
