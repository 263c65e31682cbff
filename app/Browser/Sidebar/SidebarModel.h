#pragma once

#include "Browser/EntryDateIndex.h"
#include "Browser/Sidebar/ReviewLauncherModel.h"
#include "Browser/Sidebar/SidebarTagLists.h"
#include "Browser/Sidebar/SidebarTagLoader.h"
#include "Browser/Sidebar/TagScope.h"
#include "Browser/Sidebar/TagTreeItemModel.h"
#include "Core/Storage/TagConfigStore.h"
#include "Editor/ViewModel/DayViewModel.h"
#include "Window/MainWindowController.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class WorkExecutor;

// The state and logic of the window's sidebar column, without widgets: the tag lists and
// their trees, the pinned tags, the one selected tag, the open groups, the quick filters,
// the entries of the bottom section and the review launcher.
//
// It reaches the window only through MainWindowController (the entries' screens are its
// detail flags; a picked day is selectDate, a chosen tag clickTag) and the feed's
// filtered timelines through the day view model. Reactions to a change of the selected
// tag and to notifications run after the call that triggered them. Main thread.
class SidebarModel : public QObject {
    Q_OBJECT
public:
    enum class Group { allNotes, calendar, pinnedTags, allTags, notes, personalColumn };
    enum class QuickFilter { noTag, images, links, audio, attachments, pinned, onThisDay };
    enum class Entry { dedaoLibrary, trash, overview, feishuLog };

    struct FilterRow {
        QuickFilter filter;
        QString icon;
        QString title;
    };
    struct EntryRow {
        Entry entry;
        QString icon;
        QString title;
        int count = 0; // no badge below 1
    };

    struct Services {
        QPointer<MainWindowController> controller;
        QPointer<DayViewModel> viewModel;
        // Its count of days is watched; the calendar views read the days.
        QPointer<EntryDateIndex> dateIndex;
        // Sort mode and tag glyphs; none gives the default order.
        QPointer<TagConfigStore> tagConfig;
        // The four tag queries, run on `executor`.
        SidebarTagLoader::Fetch fetchTags;
        // Must outlive the model; the process's worker pool when none.
        WorkExecutor *executor = nullptr;
        // The present day, for the activity order and the launcher's first period.
        std::function<QDate()> today;
    };

    static inline const QString pinnedTagsKey = QStringLiteral("pinnedTags");
    static inline const QString pinnedExpandedKey = QStringLiteral("isPinnedTagsExpanded");
    static inline const QString showLogEntryKey = QStringLiteral("showFeishuLogEntry");

    explicit SidebarModel(Services services, QObject *parent = nullptr);

    MainWindowController *controller() const { return m_services.controller; }
    DayViewModel *viewModel() const { return m_services.viewModel; }
    EntryDateIndex *dateIndex() const { return m_services.dateIndex; }
    TagConfigStore *tagConfig() const { return m_services.tagConfig; }
    ReviewLauncherModel &launcher() { return m_launcher; }

    // The sidebar came on screen: tags, trash list and the on-this-day flag.
    void appeared();
    // Starts a load of the tag lists (and re-reads the pinned tags); the newest wins.
    void reloadTags();

    const SidebarTagLists &lists() const { return m_lists; }
    TagTreeItemModel &treeModel(TagScope scope);
    // The pinned tags as rows (scope all).
    TagTreeItemModel &pinnedModel() { return m_pinnedModel; }
    int countForTag(const QString &tag, TagScope scope) const;

    const QStringList &pinnedTags() const { return m_pinnedTags; }
    // Stored under "pinnedTags" at once.
    void setPinnedTags(const QStringList &tags);
    // Moves the pinned tag at `from` so that it ends before the one now at `to` (the size
    // moves it last).
    void movePinnedTag(int from, int to);

    bool isExpanded(Group group) const;
    void setExpanded(Group group, bool expanded);
    // A header: the all-notes, calendar and all-tags headers load all memos first; the
    // pinned header only opens or closes; then the group is toggled.
    void clickHeader(Group group);

    std::optional<QString> selectedTag() const { return m_selectedTag; }
    // A tag row or node label: selects it unless it is already selected.
    void clickTag(const QString &tag);
    // The notes or personal-column group's label: selects its root and loads it.
    void clickGroupLabel(Group group);
    // Sets the selection as is; for tag operations that remap or clear it.
    void setSelectedTag(const std::optional<QString> &tag);
    // Every entry screen closed, then no selected tag.
    void selectNone();
    void loadAllMemos();
    // A day of the heat map or the calendar.
    void pickDay(const QDate &day);

    QList<FilterRow> filterRows() const;
    void runFilter(QuickFilter filter);

    QList<EntryRow> entryRows() const;
    bool isShown(Entry entry) const;
    void openEntry(Entry entry);
    // The bot-log entry shows unless "showFeishuLogEntry" holds false.
    static bool isLogEntryVisible();

    // A tag row started a drag.
    void setDragging(const QString &tag, TagScope scope);
    void clearDragging();
    std::optional<QString> draggingTag() const { return m_draggingTag; }
    std::optional<TagScope> draggingScope() const { return m_draggingScope; }

    // fs: the size of tag names and the rows' glyphs and badges.
    qreal tagFontSize() const { return m_tagFontSize; }
    void setTagFontSize(qreal size);

Q_SIGNALS:
    void listsChanged();
    void pinnedTagsChanged();
    void selectedTagChanged();
    void expansionChanged(SidebarModel::Group group);
    // The entries' highlights, numbers or visibility, or the quick-filter rows.
    void entriesChanged();
    void tagFontSizeChanged();

private:
    void applyLists(const SidebarTagLists &lists);
    void rebuildTrees();
    void rebuildPinnedRows();
    void readPinnedTags();
    void selectionReaction(const std::optional<QString> &tag);
    void observeNotifications();
    QDate today() const;

    Services m_services;
    SidebarTagLoader m_loader;
    ReviewLauncherModel m_launcher;
    SidebarTagLists m_lists;
    TagTreeItemModel m_allModel{TagScope::all};
    TagTreeItemModel m_notesModel{TagScope::notes};
    TagTreeItemModel m_personalColumnModel{TagScope::personalColumn};
    TagTreeItemModel m_pinnedModel{TagScope::all};
    QStringList m_pinnedTags;
    std::optional<QString> m_selectedTag;
    std::optional<QString> m_draggingTag;
    std::optional<TagScope> m_draggingScope;
    QSet<Group> m_expanded;
    qsizetype m_dayCount = 0;
    qreal m_tagFontSize = 12;
};
