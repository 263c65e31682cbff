#pragma once

#include "Browser/Sidebar/SidebarModel.h"

#include <QHash>
#include <QScrollArea>

class DSUnfoldBox;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class ReviewLauncherButton;
class SidebarEntryRow;
class SidebarGroupLabel;
class SidebarPinnedHeader;
class SidebarTagActions;
class SidebarTagTreeView;

// The window's left column over a SidebarModel, scrolling as a whole: the quick filters,
// the calendar rows, the pinned tags and the all-tags tree in four collapsible groups, a
// divider, then the notes and personal-column groups (with the review launcher) and the
// entries. Tag rows are painted by delegates; no widget per tag.
class SidebarView : public QScrollArea {
    Q_OBJECT
public:
    explicit SidebarView(SidebarModel &model, QWidget *parent = nullptr);

    SidebarModel &model() { return m_model; }
    // Right clicks and drops of the tag rows go there (not owned; may be none).
    void setTagActions(SidebarTagActions *actions);
    // The heat map and the month calendar, placed in the calendar group (taken over).
    void setCalendarRows(QWidget *heatmap, QWidget *calendar);
    // Keeps a band of this height at the bottom clear of rows (something of the window lies
    // over it there); the rows scroll above it.
    void setBottomInset(int height);

    // The header of the all-notes, calendar or all-tags group.
    SidebarGroupLabel *header(SidebarModel::Group group) const { return m_headers.value(group); }
    SidebarPinnedHeader *pinnedHeader() const { return m_pinnedHeader; }
    // The chevron beside a header, which only opens or closes its group.
    QAbstractButton *disclosure(SidebarModel::Group group) const { return m_disclosures.value(group); }
    // The box a group's rows unfold in.
    DSUnfoldBox *fold(SidebarModel::Group group) const { return m_folds.value(group); }
    SidebarTagTreeView *tree(TagScope scope) const;
    SidebarTagTreeView *pinnedRows() const { return m_pinned; }
    QList<SidebarEntryRow *> filterRows() const { return m_filterRows; }
    QList<SidebarEntryRow *> entryRows() const { return m_entryRows; }
    SidebarEntryRow *groupLabel(SidebarModel::Group group) const { return m_groupLabels.value(group); }
    ReviewLauncherButton *launcherButton() const { return m_launcher; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *addGroup(QVBoxLayout *column, SidebarModel::Group group, QWidget *headerWidget);
    void addHeaderGroup(QVBoxLayout *column, SidebarModel::Group group, const QString &icon, const QString &title);
    void addBottomGroup(QVBoxLayout *column, SidebarModel::Group group, const QString &icon, const QString &title,
                        TagScope scope, const QString &emptyText);
    QLabel *placeholder(const QString &text, QWidget *parent);
    void rebuildFilterRows();
    void rebuildEntryRows();
    void updateExpansion(SidebarModel::Group group);
    void updatePinned();
    void updateFontSize();
    void updateSelection();

    SidebarModel &m_model;
    QHash<SidebarModel::Group, SidebarGroupLabel *> m_headers;
    QHash<SidebarModel::Group, QAbstractButton *> m_disclosures;
    QHash<SidebarModel::Group, QWidget *> m_contents;
    QHash<SidebarModel::Group, DSUnfoldBox *> m_folds;
    QHash<SidebarModel::Group, SidebarEntryRow *> m_groupLabels;
    QHash<TagScope, SidebarTagTreeView *> m_trees;
    QHash<TagScope, QLabel *> m_emptyTexts;
    SidebarPinnedHeader *m_pinnedHeader = nullptr;
    SidebarTagTreeView *m_pinned = nullptr;
    QLabel *m_pinnedEmpty = nullptr;
    QVBoxLayout *m_filterLayout = nullptr;
    QList<SidebarEntryRow *> m_filterRows;
    QVBoxLayout *m_calendarLayout = nullptr;
    QVBoxLayout *m_entryLayout = nullptr;
    QList<SidebarEntryRow *> m_entryRows;
    ReviewLauncherButton *m_launcher = nullptr;
    bool m_appeared = false;
};
