#pragma once

#include <QList>
#include <QString>

// Everything a card's header, hover toolbar and "more" menu can start.
enum class MemoCardAction {
    copyBody,
    attach,
    editInInput,
    hide,
    showContent,
    beautify,
    memoSearch,
    remove,
    share,
    readAloud,
    more,
    edit,
    copyMarkdownDocument,
    exportHTML,
    exportMarkdown,
    exportImageCard,
    exportImagePoster,
    togglePin,
    toggleLock,
    history,
    divider,
};

// One icon button of the hover toolbar. The delay staggers the items' entrance.
struct MemoCardToolbarItem {
    MemoCardAction action;
    QString symbol;
    QString tooltip;
    int delayMs = 0;

    bool operator==(const MemoCardToolbarItem &) const = default;
};

// One entry of the "more" menu; a divider has no title.
struct MemoCardMenuEntry {
    MemoCardAction action;
    QString title;

    bool operator==(const MemoCardMenuEntry &) const = default;
};
