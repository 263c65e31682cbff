#pragma once

#include "Editor/Card/FocusEditorPresenter.h"
#include "Editor/Card/RewriteChatPresenter.h"

// The larger views a card opens over the feed, as the application provides them; an
// empty factory hides what would open it.
struct MemoCardPresenters {
    FocusEditorPresenterFactory focusEditor;
    RewriteChatPresenterFactory rewriteChat;
};
