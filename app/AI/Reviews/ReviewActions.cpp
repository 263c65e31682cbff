/*
 * Holds one process-wide pointer to the review actions, null until setShared() is called.
 */
#include "AI/Reviews/ReviewActions.h"

namespace {
ReviewActions *registeredActions = nullptr;
} // namespace

ReviewActions *ReviewActions::shared()
{
    return registeredActions;
}

void ReviewActions::setShared(ReviewActions *actions)
{
    registeredActions = actions;
}
