#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Window/MainWindowController.h"
#include "Window/SpotlightSearchModel.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QStackedLayout;
class SpotlightLayer;
class ToastView;
class WindowSceneController;

// The content of the main window: the 280-point sidebar column beside exactly one detail
// view (the bot's message log, the trash, the month overview, the notes library or the day
// feed), the search palette over the day feed, the undo-delete toast at the bottom centre,
// and the Ctrl+\ and Ctrl+K shortcuts. Its logic is the MainWindowController it owns; a
// change of colour theme repaints it and keeps that state.
//
// The sidebar and the detail views come from their own subsystems through Views; a view
// that does not exist yet leaves its place empty.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 280;

    using ViewFactory = std::function<QWidget *(MainWindowController &controller, QWidget *parent)>;
    struct Views {
        ViewFactory sidebar;
        ViewFactory dayFeed;
        ViewFactory trash;
        ViewFactory monthOverview;
        ViewFactory dedaoLibrary;
        // The bot's message log of the given data root: the default data root's, also while
        // the application runs on a test root.
        std::function<QWidget *(const DiskPaths &root, QWidget *parent)> feishuLog;
    };

    struct Setup {
        MainWindowController::Services controller;
        SpotlightSearchModel::Searcher search;
        Views views;
    };

    ContentView(Setup setup, WindowSceneController *scene, QWidget *parent = nullptr);

    MainWindowController &controller() { return m_controller; }
    QWidget *sidebarColumn() const { return m_sidebarColumn; }
    // The page of a detail view; built when first shown, none before.
    QWidget *detailPage(MainWindowController::Detail detail) const { return m_pages.value(detail); }
    QWidget *currentDetailPage() const;
    SpotlightLayer *spotlightLayer() const { return m_spotlight; }
    ToastView *undoToast() const { return m_undoToast; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showDetail(MainWindowController::Detail detail);
    QWidget *buildPage(MainWindowController::Detail detail);
    // `animated` false when the feed itself has just come on screen.
    void updateSpotlight(bool animated);
    void updateUndoToast();

    Setup m_setup;
    WindowSceneController *m_scene;
    MainWindowController m_controller;
    QWidget *m_sidebarColumn;
    QWidget *m_sidebarDivider;
    QStackedLayout *m_details;
    QHash<MainWindowController::Detail, QWidget *> m_pages;
    SpotlightLayer *m_spotlight = nullptr;
    ToastView *m_undoToast;
    bool m_shownOnce = false;
};
