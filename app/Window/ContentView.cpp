/*
 * Lays out the main window as a sidebar column, a thin divider and a stack of detail pages, with
 * the undo toast floating above. The controller's signals drive it: a changed detail goes through
 * showDetail(), which builds a page on its first visit and keeps it for later ones. The search
 * palette is created along with the day feed page, so it is null until that page has been built.
 * The constructor connects the signals first and then applies the current state once by hand.
 */
#include "Window/ContentView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSThemeChange.h"
#include "Window/SpotlightLayer.h"
#include "Window/TitlebarAccessoryInstaller.h"
#include "Window/ToastView.h"
#include "Window/WindowSceneController.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>

using Detail = MainWindowController::Detail;

namespace {

QWidget *filledColumn(QColor (*color)(), QWidget *parent)
{
    auto *column = new QWidget(parent);
    // A plain child widget does not paint its palette's Window colour unless this is set.
    column->setAutoFillBackground(true);
    DSThemeChange::setColor(*column, QPalette::Window, color);
    return column;
}

// The place of a view that does not exist yet: empty, in the colours around it.
QWidget *emptyPlace(QWidget *parent)
{
    auto *place = new QWidget(parent);
    place->setAccessibleName(QStringLiteral("empty"));
    return place;
}

} // namespace

// The controller is built from m_setup and not from the argument, which has been moved from by
// then. This relies on m_setup being declared before m_controller in the class.
ContentView::ContentView(Setup setup, WindowSceneController *scene, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_scene(scene), m_controller(m_setup.controller)
{
    setObjectName(QStringLiteral("contentView"));
    new TitlebarAccessoryInstaller(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebarColumn = filledColumn(&DS::Colors::sidebarBackground, this);
    m_sidebarColumn->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebarColumn->setFixedWidth(sidebarWidth);
    auto *sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(m_setup.views.sidebar ? m_setup.views.sidebar(m_controller, m_sidebarColumn)
                                                   : emptyPlace(m_sidebarColumn));
    row->addWidget(m_sidebarColumn);
    m_sidebarDivider = filledColumn(&DS::Colors::separator, this);
    m_sidebarDivider->setFixedWidth(1);
    row->addWidget(m_sidebarDivider);

    auto *detailArea = new QWidget(this);
    detailArea->setObjectName(QStringLiteral("detailArea"));
    m_details = new QStackedLayout(detailArea);
    // The stretch gives the detail area all the width that the fixed sidebar and divider leave.
    row->addWidget(detailArea, 1);

    // Kept out of the row, so it floats over the columns instead of taking space; being created
    // after them, it is stacked above them.
    m_undoToast = new ToastView(ToastView::Form::capsuleWithAction, this);
    connect(m_undoToast, &ToastView::actionTriggered, &m_controller, &MainWindowController::undo);

    // The divider goes with the sidebar, or its line would stay at the window's edge.
    const auto setSidebarHidden = [this](bool hidden) {
        m_sidebarColumn->setHidden(hidden);
        m_sidebarDivider->setHidden(hidden);
    };
    // The signal reports later changes only, so the state at start is applied here.
    setSidebarHidden(scene->isSidebarHidden());
    connect(scene, &WindowSceneController::sidebarHiddenChanged, this, setSidebarHidden);

    auto *sidebarShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backslash), this);
    connect(sidebarShortcut, &QShortcut::activated, scene, &WindowSceneController::toggleSidebar);
    auto *spotlightShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(spotlightShortcut, &QShortcut::activated, &m_controller, &MainWindowController::toggleSpotlight);

    connect(&m_controller, &MainWindowController::detailChanged, this, &ContentView::showDetail);
    connect(&m_controller, &MainWindowController::spotlightShownChanged, this, [this] { updateSpotlight(true); });
    connect(&m_controller, &MainWindowController::undoToastChanged, this, &ContentView::updateUndoToast);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_controller.windowActivated();
    });

    // Builds the first page. This needs m_details, and the toast has to exist before
    // updateUndoToast().
    showDetail(m_controller.detail());
    updateUndoToast();
}

QWidget *ContentView::currentDetailPage() const
{
    return m_details->currentWidget();
}

QWidget *ContentView::buildPage(Detail detail)
{
    QWidget *area = m_details->parentWidget();
    // A view without a factory gets an empty place, so a detail can be shown before its view
    // exists.
    const auto build = [&](const ViewFactory &factory) {
        return factory ? factory(m_controller, area) : emptyPlace(area);
    };
    switch (detail) {
    case Detail::feishuLog:
        // This factory takes the disk paths and not the controller, so it cannot go through
        // build().
        return m_setup.views.feishuLog ? m_setup.views.feishuLog(DiskPaths::defaultPaths(), area) : emptyPlace(area);
    case Detail::trash:
        return build(m_setup.views.trash);
    case Detail::overview:
        return build(m_setup.views.monthOverview);
    case Detail::dedaoLibrary:
        return build(m_setup.views.dedaoLibrary);
    case Detail::dayFeed: {
        // The wrapper holds both the feed and the palette: the feed fills its layout, while the
        // palette stays outside the layout and, created last, lies on top.
        auto *feed = new QWidget(area);
        feed->setObjectName(QStringLiteral("dayFeedPlace"));
        auto *layout = new QVBoxLayout(feed);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(build(m_setup.views.dayFeed));
        // The palette lies over the feed only.
        m_spotlight = new SpotlightLayer(m_setup.search, m_setup.controller.scheduler, feed);
        connect(m_spotlight, &SpotlightLayer::picked, &m_controller, &MainWindowController::pickSearchResult);
        connect(m_spotlight, &SpotlightLayer::tagChosen, &m_controller, &MainWindowController::jumpToTag);
        connect(m_spotlight, &SpotlightLayer::closeRequested, &m_controller, &MainWindowController::closeSpotlight);
        return feed;
    }
    }
    // Reached only by a value outside the named cases; showDetail() still gets a page it can add.
    return emptyPlace(area);
}

void ContentView::showDetail(Detail detail)
{
    // Null means the first visit. Since pages are kept, a view holds its state while another
    // shows, and the palette's signals are connected just once.
    QWidget *page = m_pages.value(detail);
    if (!page) {
        page = buildPage(detail);
        m_pages.insert(detail, page);
        m_details->addWidget(page);
    }
    // The page is switched before the palette is updated; for the day feed's first visit,
    // buildPage() has set m_spotlight by now.
    m_details->setCurrentWidget(page);
    // The page shows at once, and the palette with it.
    updateSpotlight(false);
}

// Does nothing until the day feed has been built. A flag set before that is not lost, because
// showDetail() calls here again after building the page.
void ContentView::updateSpotlight(bool animated)
{
    // The flag may be set while another detail view shows; the palette is drawn as soon as
    // the feed returns.
    if (m_spotlight)
        m_spotlight->setShown(m_controller.isSpotlightShown() && m_controller.detail() == Detail::dayFeed, animated);
}

void ContentView::updateUndoToast()
{
    // Presents the label anew at each change; an empty optional means there is nothing left to
    // undo.
    if (const auto pending = m_controller.undoToast())
        m_undoToast->present(pending->label, QStringLiteral("撤销"));
    else
        m_undoToast->dismiss();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown again after being hidden, but the steps
    // below belong to the first one.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_controller.windowShown();
    // The day feed asks for the all-memos timeline the first time it shows; until the feed
    // exists its place asks for it, so that the first timeline loads and the start-up jobs
    // that wait for it run.
    if (!m_setup.views.dayFeed && m_setup.controller.viewModel)
        m_setup.controller.viewModel->loadAllMemos();
}

void ContentView::paintEvent(QPaintEvent *)
{
    // Fills the whole view, so this colour shows wherever a child paints no background of its own,
    // as in an empty detail page.
    QPainter(this).fillRect(rect(), DS::Colors::appBackground());
}
