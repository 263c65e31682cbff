#pragma once

#include "Browser/Sidebar/SidebarTagActions.h"
#include "Browser/Sidebar/TagManagementController.h"
#include "Browser/Sidebar/TagManagementPresenter.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>

// The sidebar's tag actions over the tag controller: the rows' context menu opens its
// menu, a drop moves the dragged tag. The controller changes the sidebar's pinned list,
// selection and tag lists through the model given here, while it exists. A QObject so
// that the sidebar's view can own it. Main thread.
class TagManagementActions : public QObject, public SidebarTagActions {
    Q_OBJECT
public:
    // `services` as for the controller.
    TagManagementActions(SidebarModel &model, TagManagementController::Services services, QObject *parent = nullptr);
    ~TagManagementActions() override;

    // What the sidebar's model offers the controller.
    static TagManagementController::Host hostOf(SidebarModel &model);

    TagManagementController &controller() { return *m_controller; }
    // None before the first menu (it needs a widget to show over).
    TagManagementPresenter *presenter() const { return m_presenter.get(); }

    void showContextMenu(SidebarModel &model, const SidebarTagTarget &target, const QPoint &globalPos,
                         QWidget *parent) override;
    bool canDropTag(const SidebarModel &model, const QString &targetTag, TagScope scope) const override;
    bool moveDraggedTag(SidebarModel &model, const QString &targetTag, TagScope scope) override;

    // The menu last opened, for tests and pictures.
    QMenu *lastMenu() const { return m_lastMenu; }

private:
    std::unique_ptr<TagManagementController> m_controller;
    std::unique_ptr<TagManagementPresenter> m_presenter;
    QPointer<QMenu> m_lastMenu;
};
