#pragma once

#include "Browser/Sidebar/TagManagementMenu.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class DayViewModel;
class SerialExecutor;
class TagConfigStore;
class TagManagementStore;
class WorkExecutor;

// Every operation of the sidebar's tag menu, without a widget: pin, colour, emoji, rename,
// merge, delete (with or without the memos) and moving a tag by drag. It holds the targets
// that keep the colour, emoji, rename and merge sheets open and the delete confirmation,
// which the presenter shows and answers.
//
// Main thread. Each storage call runs on the controller's serial worker, one at a time in
// the order started; its outcome comes back to the main thread, where failures reach
// DayViewModel::reportError and, unless it failed without changing a memo, the colour, the
// pinned list and the selection move (after a part-way failure they follow the memos that
// changed). Then the sidebar's tags, the all-memos timeline (and after a delete
// with memos the trash) reload, and last the new selection is set, so that its reaction
// (the feed on that tag) comes after those reloads. Destroying the controller waits for the
// storage work already started.
class TagManagementController : public QObject {
    Q_OBJECT
public:
    // What the sidebar keeps that the operations change.
    struct Host {
        std::function<QStringList()> pinnedTags;
        // Also writes the user default "pinnedTags".
        std::function<void(const QStringList &)> setPinnedTags;
        std::function<std::optional<QString>()> selectedTag;
        // Runs the sidebar's selection reaction.
        std::function<void(const std::optional<QString> &)> setSelectedTag;
        std::function<void()> reloadTags;
    };

    struct Services {
        // Reports, reloads, and the data root and search index the store works on.
        DayViewModel *viewModel = nullptr;
        TagConfigStore *tagConfig = nullptr;
        // Runs on the worker before a tag's memos go to the trash; what it throws stops the
        // deletion and is shown as the reason.
        std::function<void()> backupBeforeTrashing;
        // The storage calls, one at a time; a serial queue of the controller's own if none.
        std::shared_ptr<SerialExecutor> worker;
        // The delete confirmation's count; the worker pool if none.
        WorkExecutor *counter = nullptr;
    };

    // The confirmation of deleting a tag that memos carry, once they are counted.
    struct DeleteConfirmation {
        QString tag;
        int count = 0;

        QString title() const;
        QString message() const;
        QString deleteTagOnlyText() const;
        QString deleteWithMemosText() const;
        bool operator==(const DeleteConfirmation &) const = default;
    };

    TagManagementController(Services services, Host host, QObject *parent = nullptr);
    ~TagManagementController() override;

    // The menu of a tag; `showPin` says whether it reads as pinned.
    QList<TagManagementMenu::Entry> menuEntries(const QString &tag, bool showPin) const;
    void trigger(TagManagementMenu::Action action, const QString &tag);

    void togglePin(const QString &tag);

    // The sheets: a target keeps its sheet open; answering or cancelling clears it.
    const std::optional<QString> &colorTarget() const { return m_colorTarget; }
    const std::optional<QString> &emojiTarget() const { return m_emojiTarget; }
    const std::optional<QString> &renameTarget() const { return m_renameTarget; }
    const std::optional<QString> &mergeTarget() const { return m_mergeTarget; }
    // What the tag configuration holds for a tag now.
    std::optional<QString> storedColor(const QString &tag) const;
    std::optional<QString> storedEmoji(const QString &tag) const;
    // A colour or emoji to store, or nothing to remove the stored one.
    void answerColorSheet(const std::optional<QString> &color);
    void answerEmojiSheet(const std::optional<QString> &emoji);
    void answerRenameSheet(const std::optional<QString> &text);
    void answerMergeSheet(const std::optional<QString> &text);

    // The delete entry: counts the tag's memos on the thread pool, then deletes at once
    // when none carries it, or asks through deleteConfirmation().
    void requestDelete(const QString &tag);
    const std::optional<DeleteConfirmation> &deleteConfirmation() const { return m_deleteConfirmation; }
    void answerDeleteConfirmation();

    void renameTag(const QString &from, const QString &to);
    // `into` as typed: cleaned first; nothing happens when it cleans to nothing, to the tag
    // itself or to one of its sub-tags.
    void mergeTag(const QString &from, const QString &into);
    void deleteTag(const QString &tag);
    void deleteTagWithMemos(const QString &tag);

    // A tag dropped onto another of its tree becomes its child ("x" onto "y" is renamed
    // "y/x"). False when refused: onto itself or one of its own sub-tags. Onto its own
    // parent the path stays the same: nothing changes, yet the drop counts.
    bool moveTag(const QString &dragged, const QString &target);

    // Operations started whose outcome has not been applied yet.
    int pendingOperations() const { return m_pendingOperations; }

Q_SIGNALS:
    void sheetTargetsChanged();
    void deleteConfirmationChanged();
    // Every step of an operation has run on the main thread.
    void operationFinished();

private:
    struct Operation;
    struct Outcome;

    void run(Operation operation);
    void finish(const Operation &operation, const Outcome &outcome);
    void setTarget(std::optional<QString> &target, const std::optional<QString> &value);

    Services m_services;
    Host m_host;
    std::optional<QString> m_colorTarget;
    std::optional<QString> m_emojiTarget;
    std::optional<QString> m_renameTarget;
    std::optional<QString> m_mergeTarget;
    std::optional<DeleteConfirmation> m_deleteConfirmation;
    // Raised by every delete request, so only the latest count is answered.
    quint64 m_countRequest = 0;
    int m_pendingOperations = 0;
    QList<QFuture<void>> m_inFlight;
};
