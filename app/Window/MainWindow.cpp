#include "Window/MainWindow.h"

#include "Shell/ApplicationQuit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSApplicationStyle.h"
#include "DesignSystem/DSThemeChange.h"
#include "Window/SettingsToolbarButton.h"
#include "Window/ToastView.h"
#include "Window/ToolbarSearchField.h"
#include "Window/WindowAlerts.h"
#include "Window/WindowViewModel.h"

#include <QApplication>
#include <QDialog>
#include <QAction>
#include <QList>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

SpotlightSearchModel::Searcher paletteSearcher(const SearchIndex *index)
{
    if (!index)
        return [](const QString &) { return QtFuture::makeReadyFuture(SpotlightSearchModel::Answer{}); };
    return SpotlightSearchModel::backgroundSearcher(index);
}

ToolbarSearchController::Searcher toolbarSearcher(const SearchIndex *index)
{
    if (!index)
        return [](const QString &) { return QtFuture::makeReadyFuture(ToolbarSearchController::Answer{}); };
    return ToolbarSearchController::backgroundSearcher(index);
}

} // namespace

MainWindow::MainWindow(Services services, QWidget *parent)
    : QMainWindow(parent),
      m_services(std::move(services)),
      m_scene(WindowSceneController::Services{m_services.scheduler, m_services.updateRequiresQuit,
                                              &ApplicationQuit::request}),
      m_toolbarSearch(m_services.viewModel, toolbarSearcher(m_services.searchIndex), m_services.scheduler),
      m_maintenance(DataMaintenanceController::Services{
          m_services.startup, m_services.searchIndex, m_services.viewModel, m_services.watcher,
          m_services.stopFeishuBridge, m_services.refreshDateIndex,
          [this] {
              if (m_services.startMaintenance)
                  m_services.startMaintenance(firstTimelineLoaded());
          }}),
      m_stage(new QWidget(this))
{
    // Through the title, so that both of the window's name properties carry it.
    setWindowTitle(QStringLiteral("Zavelo"));
    setWindowIcon(DS::Icons::applicationIcon());
    setAttribute(Qt::WA_WindowPropagation);
    setUnifiedTitleAndToolBarOnMac(true);
    setFont(DS::Fonts::ui(13));
    setCentralWidget(m_stage);
    auto *stageLayout = new QVBoxLayout(m_stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    m_recoveryToast = new ToastView(ToastView::Form::roundedNotice, m_stage);

    buildToolbar();
    buildContent();
    // The application's palette is the theme's, the sheets' too.
    DSApplicationStyle::applyTheme();
    DSThemeChange::follow(*this, [this] { applyThemeColours(); });
    resize(1200, 800);

    m_alerts = new WindowAlerts(m_services.viewModel, this);

    auto *focusSearch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(focusSearch, &QShortcut::activated, &m_scene, &WindowSceneController::requestSearchFieldFocus);
    // F10 opens the menu bar's first menu, as in Linux desktop applications; the arrow keys then
    // walk the menus and their commands. A desktop that shows the menus in a bar of its own
    // (the window's is hidden then) keeps its own key for them.
    auto *openMenus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(openMenus, &QShortcut::activated, this, [this] {
        const QList<QAction *> menus = menuBar()->actions();
        if (!menus.isEmpty() && menuBar()->isVisible())
            menuBar()->setActiveAction(menus.first());
    });
    connect(&m_scene, &WindowSceneController::searchFieldFocusRequested, this, [this] { m_searchField->focusField(); });
    connect(&m_scene, &WindowSceneController::themeChanged, this, &DSThemeChange::announce);
    connect(&m_scene, &WindowSceneController::recoveryToastChanged, this, [this] {
        if (const auto text = m_scene.recoveryToast())
            m_recoveryToast->present(*text);
        else
            m_recoveryToast->dismiss();
    });
    connect(&m_scene, &WindowSceneController::settingsShownChanged, this, &MainWindow::openSettings);
    connect(&m_maintenance, &DataMaintenanceController::activeChanged, this,
            [this](bool active) { m_stage->setEnabled(!active); });
    if (m_services.viewModel)
        connect(m_services.viewModel, &WindowViewModel::hasLoadedInitialTimelineChanged, this, [this](bool loaded) {
            if (m_services.startMaintenance)
                m_services.startMaintenance(loaded);
        });
}

// The window's background work (searches, disk checks, the index warm-up after a failed
// restore, an import) reads the application's services; it ends before the window, and
// with it the application object, goes away. By now the quit has asked every long job to
// stop at its next item, and its deadline ends the process should one never return.
MainWindow::~MainWindow()
{
    Background::waitForDone();
}

void MainWindow::buildToolbar()
{
    auto *toolbar = addToolBar(QStringLiteral("main"));
    toolbar->setObjectName(QStringLiteral("mainToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->toggleViewAction()->setVisible(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_searchField = new ToolbarSearchField(&m_toolbarSearch, toolbar);
    toolbar->addWidget(m_searchField);
    m_settingsButton = new SettingsToolbarButton(toolbar);
    m_settingsButton->setFixedHeight(22);
    toolbar->addWidget(m_settingsButton);
    connect(m_settingsButton, &QAbstractButton::clicked, &m_scene, &WindowSceneController::showSettings);
}

void MainWindow::buildContent()
{
    ContentView::Setup setup{
        MainWindowController::Services{
            m_services.viewModel,
            m_services.refreshDateIndex,
            m_services.searchIndex ? MainWindowController::diskCheck(m_services.searchIndex)
                                   : std::function<QFuture<bool>()>(),
            m_services.scheduler,
        },
        paletteSearcher(m_services.searchIndex),
        m_services.views,
    };
    m_content = new ContentView(std::move(setup), &m_scene, m_stage);
    m_stage->layout()->addWidget(m_content);
    m_recoveryToast->raise();
}

void MainWindow::applyThemeColours()
{
    // Always the light appearance, whatever the desktop's colour scheme; sheets and alerts
    // of the window take it too.
    QPalette palette = style()->standardPalette();
    palette.setColor(QPalette::Window, DS::Colors::appBackground());
    palette.setColor(QPalette::WindowText, DS::Colors::primaryText());
    palette.setColor(QPalette::Highlight, DS::Colors::accent());
    setPalette(palette);
    for (QToolBar *toolbar : findChildren<QToolBar *>())
        toolbar->setStyleSheet(QStringLiteral("QToolBar { background: %1; border: none; border-bottom: 1px solid %2;"
                                              " padding: 5px 10px; spacing: 10px; }")
                                   .arg(DS::Colors::appBackground().name(), DS::Colors::border().name()));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        contentWasShown();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The smallest size at which every column fits comes from the layouts; a window manager
    // holds the window to it, but without one (a bare X server) nothing does, and the
    // window takes it back itself.
    const QSize least = minimumSize();
    if (width() < least.width() || height() < least.height())
        QMetaObject::invokeMethod(
            this, [this] { resize(size().expandedTo(minimumSize())); }, Qt::QueuedConnection);
}

void MainWindow::contentWasShown()
{
    if (m_services.contentShown)
        m_services.contentShown();
    if (m_services.startMaintenance)
        m_services.startMaintenance(firstTimelineLoaded());
}

bool MainWindow::firstTimelineLoaded() const
{
    // Without a day view model there is no timeline to wait for: the content is ready as
    // soon as it shows.
    return !m_services.viewModel || m_services.viewModel->hasLoadedInitialTimeline();
}

void MainWindow::openSettings(bool shown)
{
    if (!shown)
        return;
    if (!m_services.settingsSheet) {
        // Nothing to show yet: the flag goes down again at once.
        m_scene.settingsDismissed();
        return;
    }
    QDialog *sheet = m_services.settingsSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, &m_scene, &WindowSceneController::settingsDismissed);
    sheet->open();
}

void MainWindow::setUpdateAvailable(bool available)
{
    m_settingsButton->setUpdateAvailable(available);
}

void MainWindow::installMenuCommands(QAction *newItemReplacement, const QString &goMenuTitle,
                                     const QList<QAction *> &goMenu)
{
    // In the window's own font, as the cards' menus: the platform's menu font would take the
    // Chinese titles from a fallback face loaded for them alone, the first time anything
    // pictures the window.
    const auto addMenu = [this](const QString &title) {
        QMenu *menu = menuBar()->addMenu(title);
        menu->setFont(font());
        return menu;
    };
    QMenu *file = addMenu(QStringLiteral("文件"));
    file->addAction(newItemReplacement);
    // The desktop gives a window no quit command of its own.
    file->addSeparator();
    QAction *quit = file->addAction(quitTitle);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &ApplicationQuit::request);
    QMenu *go = addMenu(goMenuTitle);
    for (QAction *action : goMenu) {
        if (action->isSeparator())
            go->addSeparator();
        else
            go->addAction(action);
    }
}
