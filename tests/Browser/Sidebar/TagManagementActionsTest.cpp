/*
 * Checks the step between a drag in the sidebar and the tag move it causes. The dragged tag and
 * its scope live in the SidebarModel; moveDraggedTag compares them with the drop's target and
 * scope, and an accepted drop ends up as a rewrite of the memos' tags on disk. The sidebar and the
 * actions share the view model of the fixture.
 */
#include "Browser/Sidebar/TagManagementActions.h"

#include "Browser/Sidebar/SidebarModel.h"
#include "Core/Extensions/UserDefaults.h"
#include "TagManagementFixture.h"
#include "support/PrivateUserDefaults.h"

namespace {

// The sidebar's drag state decides which drops reach the tag controller.
class TagManagementActionsTest : public TagManagementTest {
public:
    ManualExecutor tagExecutor;
    // Declared after the executor it points to and before the actions that hold a reference to it.
    // Members are built in this order and destroyed in reverse, so reordering them would leave one
    // using another outside its lifetime.
    std::unique_ptr<SidebarModel> sidebar = makeSidebar();
    TagManagementActions actions{*sidebar, actionServices()};

    std::unique_ptr<SidebarModel> makeSidebar()
    {
        usePrivateUserDefaults();
        // Has to follow usePrivateUserDefaults(), so that the removal applies to the private
        // defaults and each test starts without pinned tags.
        UserDefaults::standard()->remove(SidebarModel::pinnedTagsKey);
        SidebarModel::Services services;
        services.viewModel = model.get();
        services.fetchTags = [] { return SidebarTagLists{}; };
        services.executor = &tagExecutor;
        return std::make_unique<SidebarModel>(std::move(services));
    }
    TagManagementController::Services actionServices()
    {
        TagManagementController::Services services;
        services.viewModel = model.get();
        services.tagConfig = &tagConfig;
        services.worker = worker;
        services.counter = &counter;
        return services;
    }
};

TEST_F(TagManagementActionsTest, OnlyADropInTheDraggedTagsOwnTreeMovesIt)
{
    putTagged(StorageTestKit::day1, 1, l({"x"}));
    EXPECT_FALSE(actions.moveDraggedTag(*sidebar, s("y"), TagScope::all)) << "nothing dragged";

    sidebar->setDragging(s("x"), TagScope::notes);
    EXPECT_FALSE(actions.canDropTag(*sidebar, s("y"), TagScope::all));
    EXPECT_FALSE(actions.moveDraggedTag(*sidebar, s("y"), TagScope::all));
    EXPECT_EQ(sidebar->draggingTag(), s("x")) << "a drop from another tree leaves the drag alone";

    sidebar->setDragging(s("x"), TagScope::all);
    // Now the scope matches, but x cannot move below itself. Unlike a drop from another tree, this
    // refused one ends the drag.
    EXPECT_FALSE(actions.canDropTag(*sidebar, s("x/sub"), TagScope::all));
    EXPECT_FALSE(actions.moveDraggedTag(*sidebar, s("x/sub"), TagScope::all));
    EXPECT_EQ(sidebar->draggingTag(), std::nullopt);

    sidebar->setDragging(s("x"), TagScope::all);
    EXPECT_TRUE(actions.canDropTag(*sidebar, s("y"), TagScope::all));
    EXPECT_TRUE(actions.moveDraggedTag(*sidebar, s("y"), TagScope::all));
    EXPECT_EQ(sidebar->draggingTag(), std::nullopt);
    finishOperations();
    // The dragged tag keeps its last part and goes under the target, so x dropped on y becomes
    // y/x.
    EXPECT_EQ(tagsOnDisk(1), l({"y/x"}));
}

} // namespace
