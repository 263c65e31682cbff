/*
 * Holds the sidebar's state and turns clicks, notifications and changes in other objects into
 * loads, selections and signals. A reload asks the loader for tag lists; applyLists stores them,
 * refills the trees and pinned rows, then emits listsChanged. Selection changes go through
 * setSelectedTag, which stores and announces the tag at once and queues the audio stop and the
 * feed load. The controller, view model, date index and tag store are weak pointers that may be
 * null, so the code tests them before use.
 */
#include "Browser/Sidebar/SidebarModel.h"

#include "Browser/EntryDateIndex.h"
#include "Browser/Sidebar/TagTreeKit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/TagConfigStore.h"
#include "Editor/ViewModel/DayViewModel.h"
#include "Window/MainWindowController.h"

namespace {

MainWindowController::Detail detailOf(SidebarModel::Entry entry)
{
    switch (entry) {
    case SidebarModel::Entry::dedaoLibrary:
        return MainWindowController::Detail::dedaoLibrary;
    case SidebarModel::Entry::trash:
        return MainWindowController::Detail::trash;
    case SidebarModel::Entry::overview:
        return MainWindowController::Detail::overview;
    // The log entry leaves the switch and shares the final return, which also gives the function a
    // result for a value outside the enum.
    case SidebarModel::Entry::feishuLog:
        break;
    }
    return MainWindowController::Detail::feishuLog;
}

WorkExecutor &executorOf(const SidebarModel::Services &services)
{
    return services.executor ? *services.executor : Background::sharedExecutor();
}

QDate todayOf(const SidebarModel::Services &services)
{
    // An empty std::function throws when called, so it is tested first and the system date stands
    // in.
    return services.today ? services.today() : QDate::currentDate();
}

} // namespace

// Members are initialised in the order of their declaration, so m_services has to stay declared
// before m_loader and m_launcher: both are built from it after the argument has been moved away.
// The constructor starts no tag load; the trees are first filled from empty lists, and appeared()
// asks for the real ones.
SidebarModel::SidebarModel(Services services, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_loader(m_services.fetchTags, executorOf(m_services), this),
      m_launcher(todayOf(m_services), this)
{
    m_expanded.insert(Group::pinnedTags);
    // The pinned group is the one group whose state is stored, and it starts closed when nothing
    // has been stored. The other groups start closed in each new model.
    if (!UserDefaults::standard()->value(pinnedExpandedKey, false).toBool())
        m_expanded.remove(Group::pinnedTags);
    readPinnedTags();

    connect(&m_loader, &SidebarTagLoader::loaded, this, &SidebarModel::applyLists);
    if (m_services.tagConfig)
        connect(m_services.tagConfig, &TagConfigStore::configChanged, this, &SidebarModel::rebuildTrees);
    if (m_services.dateIndex) {
        m_dayCount = m_services.dateIndex->dates().size();
        connect(m_services.dateIndex, &EntryDateIndex::datesChanged, this, [this] {
            // Only a change in the number of days reloads the tags. If one day is added and
            // another removed before the signal arrives, the count is equal and nothing is loaded.
            const qsizetype count = m_services.dateIndex->dates().size();
            if (count == m_dayCount)
                return;
            m_dayCount = count;
            reloadTags();
        });
    }
    if (m_services.controller) {
        connect(m_services.controller, &MainWindowController::refreshTriggerChanged, this, &SidebarModel::reloadTags);
        // The highlight of an entry is read from the controller through isShown(), so a changed
        // detail is passed on as a hint to ask again.
        connect(m_services.controller, &MainWindowController::detailChanged, this, &SidebarModel::entriesChanged);
    }
    if (m_services.viewModel) {
        connect(m_services.viewModel, &DayViewModel::trashEntriesChanged, this, &SidebarModel::entriesChanged);
        connect(m_services.viewModel, &DayViewModel::hasOnThisDayChanged, this, &SidebarModel::entriesChanged);
    }
    observeNotifications();
    rebuildTrees();
}

void SidebarModel::observeNotifications()
{
    // Posts from this thread are delivered inside post(): each reaction is queued so that
    // it runs after the poster's call.
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(NotificationNames::refreshSidebarTags, this, [this](const Notification &) {
        QMetaObject::invokeMethod(this, &SidebarModel::reloadTags, Qt::QueuedConnection);
    });
    center.observe(NotificationNames::monthlySummaryCompleted, this, [this](const Notification &notification) {
        const QVariant number = notification.userInfo.value(ReviewActions::runKey);
        // A missing run key becomes nullopt, which keeps "no run given" apart from run number 0.
        // The value is read before queuing, so the queued call needs nothing from the
        // notification.
        const std::optional<ReviewRun> run =
            number.isValid() ? std::optional<ReviewRun>(number.toULongLong()) : std::nullopt;
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                m_launcher.runEnded(run);
                reloadTags();
            },
            Qt::QueuedConnection);
    });
    center.observe(NotificationNames::selectSidebarTag, this, [this](const Notification &notification) {
        // A post whose object isn't a QString is ignored rather than converted, as a conversion
        // could yield an empty tag and select it.
        if (notification.object.typeId() != QMetaType::QString)
            return;
        const QString tag = notification.object.toString();
        // setSelectedTag() queues its own reaction, so the feed load comes one queued step after
        // the selection itself.
        QMetaObject::invokeMethod(this, [this, tag] { setSelectedTag(tag); }, Qt::QueuedConnection);
    });
    center.observe(NotificationNames::feishuLogEntryToggled, this, [this](const Notification &) {
        QMetaObject::invokeMethod(this, &SidebarModel::entriesChanged, Qt::QueuedConnection);
    });
}

QDate SidebarModel::today() const
{
    return todayOf(m_services);
}

void SidebarModel::appeared()
{
    reloadTags();
    if (m_services.viewModel) {
        m_services.viewModel->loadTrash();
        m_services.viewModel->refreshOnThisDayFlag();
    }
}

// The lists arrive later through the loader's loaded signal, while the pinned tags are read before
// this returns. Without a fetch function only the pinned tags are refreshed.
void SidebarModel::reloadTags()
{
    if (m_services.fetchTags)
        m_loader.load();
    readPinnedTags();
}

void SidebarModel::applyLists(const SidebarTagLists &lists)
{
    // The lists have to be stored before the rebuild, since the trees and the pinned counts are
    // computed from m_lists. The signal comes last so that its receivers find the new rows.
    m_lists = lists;
    rebuildTrees();
    Q_EMIT listsChanged();
}

void SidebarModel::rebuildTrees()
{
    const TagConfig::SortMode mode =
        m_services.tagConfig ? m_services.tagConfig->sortMode() : TagConfig::SortMode::latestDate;
    // The day is asked for on each rebuild, so after midnight the order follows the new day from
    // the next rebuild on.
    const QDate day = today();
    m_allModel.setNodes(TagTreeKit::currentTree(m_lists, TagScope::all, mode, day));
    m_notesModel.setNodes(TagTreeKit::currentTree(m_lists, TagScope::notes, mode, day));
    m_personalColumnModel.setNodes(TagTreeKit::currentTree(m_lists, TagScope::personalColumn, mode, day));
    // Pinned rows carry counts taken from the same lists, so they have to be refilled along with
    // the trees.
    rebuildPinnedRows();
}

void SidebarModel::rebuildPinnedRows()
{
    QList<TagNode> rows;
    rows.reserve(m_pinnedTags.size());
    for (const QString &tag : std::as_const(m_pinnedTags)) {
        const int count = countForTag(tag, TagScope::all);
        // The row shows the last part of the path but keeps the full tag: "a/b/c" is shown as "c".
        // Both count fields get the same number and the row has no children, as the pinned list is
        // flat.
        rows.append(TagNode{tag.section(u'/', -1), tag, count, count, {}, {}});
    }
    m_pinnedModel.setNodes(std::move(rows));
}

TagTreeItemModel &SidebarModel::treeModel(TagScope scope)
{
    switch (scope) {
    case TagScope::notes:
        return m_notesModel;
    case TagScope::personalColumn:
        return m_personalColumnModel;
    case TagScope::all:
        break;
    }
    return m_allModel;
}

int SidebarModel::countForTag(const QString &tag, TagScope scope) const
{
    return TagTreeKit::countForTag(m_lists, tag, scope);
}

void SidebarModel::readPinnedTags()
{
    const QStringList tags = UserDefaults::stringList(*UserDefaults::standard(), pinnedTagsKey);
    // This runs with each reload, so an unchanged list returns early and spares the views a
    // needless rebuild and signal.
    if (tags == m_pinnedTags)
        return;
    m_pinnedTags = tags;
    rebuildPinnedRows();
    Q_EMIT pinnedTagsChanged();
}

void SidebarModel::setPinnedTags(const QStringList &tags)
{
    // Storing comes first, so that a later readPinnedTags() finds the same list and doesn't bring
    // back the old one.
    UserDefaults::standard()->setValue(pinnedTagsKey, tags);
    if (tags == m_pinnedTags)
        return;
    m_pinnedTags = tags;
    rebuildPinnedRows();
    Q_EMIT pinnedTagsChanged();
}

// `to` is a gap between rows, counted before the move, so it may equal the size. The gaps on
// either side of the tag itself (`from` and `from + 1`) would leave it in place and are rejected
// with the out-of-range values.
void SidebarModel::movePinnedTag(int from, int to)
{
    if (from < 0 || from >= m_pinnedTags.size() || to < 0 || to > m_pinnedTags.size() || to == from ||
        to == from + 1)
        return;
    QStringList tags = m_pinnedTags;
    const QString moved = tags.takeAt(from);
    // Taking the tag out shifts later rows down by one. With A, B, C, D, moving 0 to 3 leaves B,
    // C, D and inserts at 2, giving B, C, A, D: A now stands before D. Moving up needs no
    // correction.
    tags.insert(to > from ? to - 1 : to, moved);
    setPinnedTags(tags);
}

bool SidebarModel::isExpanded(Group group) const
{
    return m_expanded.contains(group);
}

void SidebarModel::setExpanded(Group group, bool expanded)
{
    if (isExpanded(group) == expanded)
        return;
    if (expanded)
        m_expanded.insert(group);
    else
        m_expanded.remove(group);
    // Stored before the signal, so receivers that read the setting see the new state.
    if (group == Group::pinnedTags)
        UserDefaults::standard()->setValue(pinnedExpandedKey, expanded);
    Q_EMIT expansionChanged(group);
}

void SidebarModel::clickHeader(Group group)
{
    // These headers load all memos on closing as well as on opening, and clear the selected tag on
    // the way.
    if (group == Group::allNotes || group == Group::calendar || group == Group::allTags)
        loadAllMemos();
    setExpanded(group, !isExpanded(group));
}

void SidebarModel::clickTag(const QString &tag)
{
    if (m_selectedTag == tag)
        return;
    setSelectedTag(tag);
}

void SidebarModel::clickGroupLabel(Group group)
{
    if (group != Group::notes && group != Group::personalColumn)
        return;
    const QString root =
        group == Group::notes ? SidebarTagSummaryKit::notesRoot : SidebarTagSummaryKit::personalColumnRoot;
    setSelectedTag(root);
    // Called directly because setSelectedTag() does nothing when the root is already selected, and
    // a repeated click should still load it. When the selection does change, the queued reaction
    // calls clickTag() with the same root again.
    if (m_services.controller)
        m_services.controller->clickTag(root);
}

// An unchanged tag ends here, with no signal and no reaction. This also stops a loop if a receiver
// sets the same tag again. An empty optional means no selection and differs from an empty string.
void SidebarModel::setSelectedTag(const std::optional<QString> &tag)
{
    if (m_selectedTag == tag)
        return;
    m_selectedTag = tag;
    Q_EMIT selectedTagChanged();
    // The tag is captured by value, so two quick changes give two reactions in order, each with
    // its own tag. With `this` as context, Qt drops a pending call if the model is destroyed.
    QMetaObject::invokeMethod(this, [this, tag] { selectionReaction(tag); }, Qt::QueuedConnection);
}

void SidebarModel::selectionReaction(const std::optional<QString> &tag)
{
    NotificationCenter::shared().post(NotificationNames::stopZaveloAudioPlayback);
    // A cleared selection still stops the audio but loads nothing, so it can't replace a day or
    // filter that was loaded right after selectNone().
    if (tag && m_services.controller)
        m_services.controller->clickTag(*tag);
}

void SidebarModel::selectNone()
{
    // The detail is switched back to the day feed even when no tag was selected, since an entry's
    // screen may be open.
    if (m_services.controller)
        m_services.controller->openDetail(MainWindowController::Detail::dayFeed);
    setSelectedTag(std::nullopt);
}

void SidebarModel::loadAllMemos()
{
    selectNone();
    if (m_services.viewModel)
        m_services.viewModel->loadAllMemos();
}

void SidebarModel::pickDay(const QDate &day)
{
    // The selection is cleared before the date is chosen, so that receivers of selectedTagChanged
    // don't run with the new day beside the old tag.
    selectNone();
    if (m_services.controller)
        m_services.controller->selectDate(day);
}

QList<SidebarModel::FilterRow> SidebarModel::filterRows() const
{
    QList<FilterRow> rows{
        {QuickFilter::noTag, QStringLiteral("tag.slash"), QStringLiteral("无标签")},
        {QuickFilter::images, QStringLiteral("photo.on.rectangle"), QStringLiteral("有图片")},
        {QuickFilter::links, QStringLiteral("link"), QStringLiteral("有链接")},
        {QuickFilter::audio, QStringLiteral("waveform"), QStringLiteral("有语音")},
        {QuickFilter::attachments, QStringLiteral("paperclip"), QStringLiteral("有附件")},
        {QuickFilter::pinned, QStringLiteral("pin"), QStringLiteral("已置顶")},
    };
    // This row comes and goes with the view model's flag; entriesChanged tells the views to ask
    // for the rows again.
    if (m_services.viewModel && m_services.viewModel->hasOnThisDay())
        rows.append({QuickFilter::onThisDay, QStringLiteral("clock.arrow.circlepath"), QStringLiteral("历史今日")});
    return rows;
}

void SidebarModel::runFilter(QuickFilter filter)
{
    // Runs even without a view model, so the selection is cleared although no filter can be
    // loaded.
    selectNone();
    DayViewModel *model = m_services.viewModel;
    if (!model)
        return;
    switch (filter) {
    case QuickFilter::noTag:
        return model->loadMemosNoTag();
    case QuickFilter::images:
        return model->loadMemosWithImages();
    case QuickFilter::links:
        return model->loadMemosWithLinks();
    case QuickFilter::audio:
        return model->loadMemosWithAudio();
    case QuickFilter::attachments:
        return model->loadMemosWithAttachments();
    case QuickFilter::pinned:
        return model->loadPinnedMemos();
    case QuickFilter::onThisDay:
        return model->loadOnThisDay();
    }
}

QList<SidebarModel::EntryRow> SidebarModel::entryRows() const
{
    const int trashCount = m_services.viewModel ? int(m_services.viewModel->trashEntries().size()) : 0;
    // The rows are built afresh on each call and hold the counts of that moment. A zero count
    // means that no badge is drawn.
    QList<EntryRow> rows{
        {Entry::dedaoLibrary, QStringLiteral("brain.head.profile"), QStringLiteral("得到大脑"), m_lists.dedaoCount},
        {Entry::trash, QStringLiteral("trash"), QStringLiteral("回收站"), trashCount},
        {Entry::overview, QStringLiteral("chart.bar.xaxis"), QStringLiteral("本月俯瞰"), 0},
    };
    if (isLogEntryVisible())
        rows.append({Entry::feishuLog, QStringLiteral("list.bullet.rectangle"), QStringLiteral("日志记录"), 0});
    return rows;
}

bool SidebarModel::isShown(Entry entry) const
{
    return m_services.controller && m_services.controller->isShown(detailOf(entry));
}

void SidebarModel::openEntry(Entry entry)
{
    // selectNone() isn't used here because it opens the day feed and would replace the screen just
    // opened.
    if (m_services.controller)
        m_services.controller->openDetail(detailOf(entry));
    setSelectedTag(std::nullopt);
    // The trash list is loaded again on opening, and a change in it reaches the rows through
    // trashEntriesChanged.
    if (entry == Entry::trash && m_services.viewModel)
        m_services.viewModel->loadTrash();
}

bool SidebarModel::isLogEntryVisible()
{
    const QVariant stored = UserDefaults::standard()->value(showLogEntryKey);
    // A key that was never stored gives an invalid QVariant, whose toBool() would be false;
    // testing validity first keeps the entry visible by default.
    return !stored.isValid() || stored.toBool();
}

void SidebarModel::setDragging(const QString &tag, TagScope scope)
{
    m_draggingTag = tag;
    m_draggingScope = scope;
}

void SidebarModel::clearDragging()
{
    // Tag and scope are set and cleared as a pair, so a reader finds both or neither.
    m_draggingTag.reset();
    m_draggingScope.reset();
}

void SidebarModel::setTagFontSize(qreal size)
{
    // Sizes that differ by mere rounding count as equal and cause no signal.
    if (qFuzzyCompare(m_tagFontSize, size))
        return;
    m_tagFontSize = size;
    Q_EMIT tagFontSizeChanged();
}
