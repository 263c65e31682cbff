/*
 * Carries out tag edits from the sidebar, from menu choice to changed memos. A menu action either
 * changes pins or the tag config at once, or sets a target for which a sheet is to be shown; the
 * sheet's answer then acts on that target and clears it. Renames, merges and deletions become an
 * Operation: its storage call runs on the worker, and finish() then updates colours, pins, lists
 * and selection on the main thread. A deletion from the menu first counts the tagged notes and
 * asks for confirmation only when there are some.
 */
#include "Browser/Sidebar/TagManagementController.h"

#include "Browser/Sidebar/TagManagementRules.h"
#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/SerialQueue.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/TagConfigStore.h"
#include "Core/Storage/TagManagementStore.h"
#include "Editor/ViewModel/DayViewModel.h"

// One tag operation: its storage call on the worker, and what follows it on the main
// thread when nothing failed.
struct TagManagementController::Operation {
    // Runs on the worker, so it should capture plain values and not the controller. The other two
    // functions run in finish() and may use the config and the host.
    std::function<void(TagManagementStore &)> call;
    bool trashesMemos = false;
    // Colour and pinned list.
    std::function<void()> applyChanges;
    // Gets the selection as it was before the operation's changes and returns the one to show
    // after them.
    std::function<std::optional<QString>(const std::optional<QString> &)> selectionAfter;
};

struct TagManagementController::Outcome {
    // False when the backup before trashing failed: nothing was touched.
    bool ran = false;
    // Collects a failed backup, the store's own error messages and an exception from the call;
    // finish() joins them into one report.
    QStringList failures;
    // Memos written or trashed: after a part-way failure these carry the new state.
    int changedMemos = 0;

    // Colours, pins and selection follow the memos whenever any of them changed; only an
    // operation that changed nothing because it failed leaves them as they were.
    bool movedAnything() const { return ran && (failures.isEmpty() || changedMemos > 0); }
};

QString TagManagementController::DeleteConfirmation::title() const
{
    return QStringLiteral("删除标签「") + tag + QStringLiteral("」");
}

QString TagManagementController::DeleteConfirmation::message() const
{
    return QStringLiteral("「") + tag + QStringLiteral("」下有 ") + QString::number(count) + QStringLiteral(" 条笔记。");
}

QString TagManagementController::DeleteConfirmation::deleteTagOnlyText() const
{
    return QStringLiteral("仅删除标签");
}

QString TagManagementController::DeleteConfirmation::deleteWithMemosText() const
{
    return QStringLiteral("删除标签和 ") + QString::number(count) + QStringLiteral(" 条笔记");
}

TagManagementController::TagManagementController(Services services, Host host, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_host(std::move(host))
{
    // These are used without further null checks in the whole class, and Q_ASSERT does nothing in
    // release builds, so the caller has to supply them.
    Q_ASSERT(m_services.viewModel && m_services.viewModel->searchIndex() && m_services.tagConfig);
    if (!m_services.worker)
        m_services.worker = std::make_shared<SerialQueue>(QStringLiteral("com.zavelo.tags"));
    // Counting has its own executor by default, so a delete request need not wait behind a long
    // rename on the worker.
    if (!m_services.counter)
        m_services.counter = &Background::sharedExecutor();
}

// The storage calls already started finish before the data root may go away.
TagManagementController::~TagManagementController()
{
    m_services.worker->drain();
}

QList<TagManagementMenu::Entry> TagManagementController::menuEntries(const QString &tag, bool showPin) const
{
    const TagConfigStore &config = *m_services.tagConfig;
    // Only the presence of a colour and an emoji is passed on, not their values.
    return TagManagementMenu::entries({showPin, config.color(tag).has_value(), config.emoji(tag).has_value()});
}

void TagManagementController::trigger(TagManagementMenu::Action action, const QString &tag)
{
    using Action = TagManagementMenu::Action;
    switch (action) {
    case Action::togglePin:
        togglePin(tag);
        break;
    case Action::setColor:
        setTarget(m_colorTarget, tag);
        break;
    case Action::setEmoji:
        setTarget(m_emojiTarget, tag);
        break;
    case Action::clearColor:
        m_services.tagConfig->removeColor(tag);
        break;
    case Action::clearEmoji:
        m_services.tagConfig->removeEmoji(tag);
        break;
    case Action::rename:
        setTarget(m_renameTarget, tag);
        break;
    case Action::merge:
        setTarget(m_mergeTarget, tag);
        break;
    case Action::remove:
        requestDelete(tag);
        break;
    // Does nothing; with no default branch, a compiler can point out an action added to the enum
    // but not handled here.
    case Action::separator:
        break;
    }
}

// All four sheet targets share this one signal, so a listener has to look up which of them is set.
void TagManagementController::setTarget(std::optional<QString> &target, const std::optional<QString> &value)
{
    target = value;
    Q_EMIT sheetTargetsChanged();
}

void TagManagementController::togglePin(const QString &tag)
{
    m_host.setPinnedTags(TagManagementRules::pinsAfterToggle(m_host.pinnedTags(), tag));
}

std::optional<QString> TagManagementController::storedColor(const QString &tag) const
{
    return m_services.tagConfig->color(tag);
}

std::optional<QString> TagManagementController::storedEmoji(const QString &tag) const
{
    return m_services.tagConfig->emoji(tag);
}

void TagManagementController::answerColorSheet(const std::optional<QString> &color)
{
    // Setting or clearing the target marks the sheet as open or answered, so a second answer from
    // the same sheet is ignored.
    if (!m_colorTarget)
        return;
    // No value means remove. A sheet that is merely closed sends its opening value, which stores
    // the same colour again.
    if (color)
        m_services.tagConfig->setColor(*color, *m_colorTarget);
    else
        m_services.tagConfig->removeColor(*m_colorTarget);
    // Cleared last, because the lines above still read the tag from it.
    setTarget(m_colorTarget, std::nullopt);
}

void TagManagementController::answerEmojiSheet(const std::optional<QString> &emoji)
{
    if (!m_emojiTarget)
        return;
    if (emoji)
        m_services.tagConfig->setEmoji(*emoji, *m_emojiTarget);
    else
        m_services.tagConfig->removeEmoji(*m_emojiTarget);
    setTarget(m_emojiTarget, std::nullopt);
}

void TagManagementController::answerRenameSheet(const std::optional<QString> &text)
{
    if (!m_renameTarget)
        return;
    // Copied first, as the next line empties the target. An answer without text is a cancel: it
    // ends the sheet and starts nothing.
    const QString from = *m_renameTarget;
    setTarget(m_renameTarget, std::nullopt);
    if (text)
        renameTag(from, TagManagementRules::resolvedRenameTag(from, *text));
}

void TagManagementController::answerMergeSheet(const std::optional<QString> &text)
{
    if (!m_mergeTarget)
        return;
    const QString from = *m_mergeTarget;
    setTarget(m_mergeTarget, std::nullopt);
    if (text)
        mergeTag(from, *text);
}

void TagManagementController::requestDelete(const QString &tag)
{
    // Numbers the requests so that late counts can be told apart: if "a" is request 1 and "b"
    // follows as request 2, the count for "a" finds 1 != 2 and is dropped.
    const quint64 request = ++m_countRequest;
    m_deleteConfirmation.reset();
    Q_EMIT deleteConfirmationChanged();
    SearchIndex *index = m_services.viewModel->searchIndex();
    // Store and index are fetched on this side so that the background job touches neither the view
    // model nor the controller. The index is a plain pointer and must outlive the job.
    const DayStore dayStore = m_services.viewModel->dayStore();
    Background::runThen(
        *m_services.counter, this,
        [dayStore, index, tag] { return TagManagementStore(dayStore, *index).countIndexedNotesWithTag(tag); },
        [this, request, tag](QFuture<int> counted) {
            if (request != m_countRequest)
                return;
            int count = 0;
            // result() rethrows what the count threw. Returning here matters: going on with the
            // initial 0 would delete the tag without asking.
            try {
                count = counted.result();
            } catch (...) {
                m_services.viewModel->reportError(ZaveloError::describe(std::current_exception()));
                return;
            }
            // No indexed note has the tag, so there is nothing to confirm; the deletion still runs
            // and updates pins and selection.
            if (count == 0) {
                deleteTag(tag);
                return;
            }
            m_deleteConfirmation = DeleteConfirmation{tag, count};
            Q_EMIT deleteConfirmationChanged();
        });
}

// Only dismisses the question and performs no deletion; that takes a separate call to deleteTag()
// or deleteTagWithMemos(). Raising the number also discards a count still under way, which would
// otherwise open the question again.
void TagManagementController::answerDeleteConfirmation()
{
    ++m_countRequest;
    m_deleteConfirmation.reset();
    Q_EMIT deleteConfirmationChanged();
}

void TagManagementController::renameTag(const QString &from, const QString &to)
{
    // A refused rename ends silently: no error is reported and operationFinished is not emitted,
    // so nobody should wait for it.
    if (TagManagementStore::isRefusedRename(from, to))
        return;
    Operation operation;
    operation.call = [from, to](TagManagementStore &store) { store.renameTag(from, to); };
    operation.applyChanges = [this, from, to] {
        // The colour goes with the tag; its emoji and its sub-tags' colours stay.
        m_services.tagConfig->moveColor(from, to);
        m_host.setPinnedTags(TagManagementRules::pinsAfterRename(m_host.pinnedTags(), from, to));
    };
    operation.selectionAfter = [from, to](const std::optional<QString> &selected) {
        return TagManagementRules::selectionAfterRename(selected, from, to);
    };
    run(std::move(operation));
}

void TagManagementController::mergeTag(const QString &from, const QString &typedInto)
{
    // Cleaned before anything else, so that the refusal check, the storage call, the pins and the
    // selection all work with the same path.
    const QString into = TagManagementStore::cleanedPath(typedInto);
    if (TagManagementStore::isRefusedTarget(from, into))
        return;
    Operation operation;
    operation.call = [from, into](TagManagementStore &store) { store.mergeTag(from, into); };
    operation.applyChanges = [this, from, into] {
        // The merged tag's colour is dropped, not carried over, so the target keeps its own look.
        if (m_services.tagConfig->color(from))
            m_services.tagConfig->removeColor(from);
        m_host.setPinnedTags(TagManagementRules::pinsAfterMerge(m_host.pinnedTags(), from, into));
    };
    operation.selectionAfter = [from, into](const std::optional<QString> &selected) {
        return TagManagementRules::selectionAfterMerge(selected, from, into);
    };
    run(std::move(operation));
}

void TagManagementController::deleteTag(const QString &tag)
{
    Operation operation;
    operation.call = [tag](TagManagementStore &store) { store.deleteTag(tag); };
    // The colour and emoji stay stored: a tag written again looks as before.
    operation.applyChanges = [this, tag] {
        m_host.setPinnedTags(TagManagementRules::pinsAfterDelete(m_host.pinnedTags(), tag));
    };
    operation.selectionAfter = [tag](const std::optional<QString> &selected) {
        return TagManagementRules::selectionAfterDelete(selected, tag);
    };
    run(std::move(operation));
}

void TagManagementController::deleteTagWithMemos(const QString &tag)
{
    Operation operation;
    operation.call = [tag](TagManagementStore &store) { store.deleteTagWithMemos(tag); };
    // Makes run() take the backup before the call, and finish() reload the trash after it.
    operation.trashesMemos = true;
    operation.applyChanges = [this, tag] {
        m_host.setPinnedTags(TagManagementRules::pinsAfterDelete(m_host.pinnedTags(), tag));
    };
    operation.selectionAfter = [tag](const std::optional<QString> &selected) {
        return TagManagementRules::selectionAfterDelete(selected, tag);
    };
    run(std::move(operation));
}

bool TagManagementController::moveTag(const QString &dragged, const QString &target)
{
    const std::optional<QString> path = TagManagementRules::droppedPath(dragged, target);
    if (!path)
        return false;
    // True tells only that the drop gave a path. The rename runs later on the worker and reports
    // its own errors.
    renameTag(dragged, *path);
    return true;
}

void TagManagementController::run(Operation operation)
{
    const DayStore dayStore = m_services.viewModel->dayStore();
    SearchIndex *index = m_services.viewModel->searchIndex();
    // Empty for operations that trash nothing, and also when the services bring no backup; the
    // worker tests it before calling.
    const std::function<void()> backup = operation.trashesMemos ? m_services.backupBeforeTrashing : nullptr;
    // Copied out beforehand because the operation is moved into the completion lambda below, and
    // the order in which the two arguments are built is not fixed.
    const auto call = operation.call;
    ++m_pendingOperations;
    // Finished futures are dropped on each new run, so the list does not grow with every operation
    // ever made.
    m_inFlight.removeIf([](const QFuture<void> &future) { return future.isFinished(); });
    m_inFlight.append(Background::runThen(
        *m_services.worker, this,
        [dayStore, index, backup, call] {
            Outcome outcome;
            try {
                if (backup)
                    backup();
            } catch (...) {
                // Returns with `ran` still false, so memos are never trashed after a failed
                // backup.
                outcome.failures.append(ZaveloError::describe(std::current_exception()));
                return outcome;
            }
            outcome.ran = true;
            TagManagementStore store(dayStore, *index);
            // The handler writes into `outcome` by reference; that is declared before the store
            // and so outlives it.
            store.setOnError([&outcome](const QString &message) { outcome.failures.append(message); });
            try {
                call(store);
            } catch (...) {
                outcome.failures.append(ZaveloError::describe(std::current_exception()));
            }
            // Read after a failure too, since the memos changed up to that point decide whether
            // pins and selection follow.
            outcome.changedMemos = store.changedMemos();
            return outcome;
        },
        [this, operation = std::move(operation)](QFuture<Outcome> done) { finish(operation, done.result()); }));
}

void TagManagementController::finish(const Operation &operation, const Outcome &outcome)
{
    // Counted down before the signal at the end, so its listeners no longer see this operation as
    // pending.
    --m_pendingOperations;
    DayViewModel &model = *m_services.viewModel;
    if (!outcome.failures.isEmpty())
        model.reportError(outcome.failures.join(QLatin1Char('\n')));
    if (outcome.ran) {
        // A rename that fails after writing two memos counts as moved, one that fails with none
        // written does not. Success with no memo changed counts as well, so the pins of an unused
        // tag still follow.
        const bool moved = outcome.movedAnything();
        // Read before pins and lists change, so that the next selection is worked out from what
        // was selected when the operation finished.
        const std::optional<QString> selected = m_host.selectedTag();
        if (moved)
            operation.applyChanges();
        // The lists are reloaded even when nothing moved, and before the new selection is set, so
        // that it meets the new tags.
        m_host.reloadTags();
        model.loadAllMemos();
        if (operation.trashesMemos)
            model.loadTrash();
        if (moved) {
            const std::optional<QString> next = operation.selectionAfter(selected);
            // Leaves the sidebar alone when the operation did not affect the selected tag.
            if (next != selected)
                m_host.setSelectedTag(next);
        }
    }
    // Emitted after failures too, including a failed backup; it says the operation is over, not
    // that it worked.
    Q_EMIT operationFinished();
}
