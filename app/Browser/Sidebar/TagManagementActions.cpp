/*
 * Connects the sidebar's tag rows to the tag controller. The controller reaches the sidebar model
 * through a set of callbacks made here, context menus go through a presenter created on first use,
 * and drops become moves. The drag itself is kept in the model, where it is checked and cleared.
 */
#include "Browser/Sidebar/TagManagementActions.h"

#include "Browser/Sidebar/SidebarModel.h"
#include "Browser/Sidebar/TagManagementRules.h"

#include <QMenu>

TagManagementActions::TagManagementActions(SidebarModel &model, TagManagementController::Services services,
                                           QObject *parent)
    : QObject(parent)
    , m_controller(std::make_unique<TagManagementController>(std::move(services), hostOf(model)))
{
}

// The presenter goes first: its dialogs answer the controller.
TagManagementActions::~TagManagementActions()
{
    m_presenter.reset();
}

TagManagementController::Host TagManagementActions::hostOf(SidebarModel &model)
{
    // Every callback holds its own guarded pointer, which turns null when the model is destroyed.
    // Getters then give an empty list or no selection and setters do nothing, so an operation that
    // finishes late does no harm.
    QPointer<SidebarModel> guarded(&model);
    TagManagementController::Host host;
    host.pinnedTags = [guarded] { return guarded ? guarded->pinnedTags() : QStringList(); };
    host.setPinnedTags = [guarded](const QStringList &tags) {
        if (guarded)
            guarded->setPinnedTags(tags);
    };
    host.selectedTag = [guarded] { return guarded ? guarded->selectedTag() : std::nullopt; };
    host.setSelectedTag = [guarded](const std::optional<QString> &tag) {
        if (guarded)
            guarded->setSelectedTag(tag);
    };
    host.reloadTags = [guarded] {
        if (guarded)
            guarded->reloadTags();
    };
    return host;
}

void TagManagementActions::showContextMenu(SidebarModel &, const SidebarTagTarget &target, const QPoint &globalPos,
                                           QWidget *parent)
{
    // Made once, over the window of the first parent passed, and reused for later menus. Without a
    // presenter and without a parent no menu opens.
    if (!m_presenter && parent)
        m_presenter = std::make_unique<TagManagementPresenter>(*m_controller, *parent->window());
    if (m_presenter)
        m_lastMenu = m_presenter->showMenu(target.tag, target.showPin, globalPos);
}

bool TagManagementActions::canDropTag(const SidebarModel &model, const QString &targetTag, TagScope scope) const
{
    // moveTag() of the controller asks the same droppedPath() rule, so the hover hint and the drop
    // agree.
    return model.draggingTag() && model.draggingScope() == scope
           && TagManagementRules::droppedPath(*model.draggingTag(), targetTag).has_value();
}

bool TagManagementActions::moveDraggedTag(SidebarModel &model, const QString &targetTag, TagScope scope)
{
    // A drop from another tree leaves the drag as it is.
    if (!model.draggingTag() || model.draggingScope() != scope)
        return false;
    // Copied before the drag is cleared. Clearing comes before the move, so a refused move ends
    // the drag too.
    const QString dragged = *model.draggingTag();
    model.clearDragging();
    return m_controller->moveTag(dragged, targetTag);
}
