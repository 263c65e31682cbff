/*
 * Builds the sidebar as one scrolling column of foldable groups, with filters, calendar, pinned
 * tags, tag trees and entry buttons, and keeps it in step with SidebarModel. Clicks change nothing
 * here directly: they call the model, whose signals lead back to the update and rebuild methods,
 * which read the new state and write it to the widgets. addGroup() is the shared builder and files
 * each group's chevron, content and fold under its Group, and later steps look them up there. The
 * constructor therefore builds first, then connects, then fills everything once from the model.
 */
#include "Browser/Sidebar/SidebarView.h"

#include "Browser/Sidebar/ReviewLauncherButton.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarGroupLabel.h"
#include "Browser/Sidebar/SidebarPinnedHeader.h"
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Core/Storage/SidebarTagSummaryKit.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSUnfoldBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The chevron beside a group's header: opens or closes the group, nothing else.
class DisclosureButton : public QAbstractButton {
public:
    explicit DisclosureButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setOpen(bool open)
    {
        m_open = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPixmap symbol =
            DS::Icons::tinted(m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), QSize(10, 10),
                              DS::Colors::tertiaryText(), devicePixelRatioF());
        painter.drawPixmap(QRectF(5, 5, 10, 10), symbol, symbol.rect());
    }

private:
    bool m_open = false;
};

qreal headerSize(qreal fs)
{
    // Group headers follow the tag font size but stop shrinking at 12: a size of 11 gives 12, a
    // size of 15 stays 15.
    return std::max(fs, qreal(12));
}

} // namespace

SidebarView::SidebarView(SidebarModel &model, QWidget *parent) : QScrollArea(parent), m_model(model)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::sidebarBackground);
    // Without this the sidebar colour set on the palette's Window role would not be painted.
    setAutoFillBackground(true);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 8, 10, 12);
    column->setSpacing(2);

    addHeaderGroup(column, SidebarModel::Group::allNotes, QStringLiteral("note.text"), QStringLiteral("全部笔记"));
    // addHeaderGroup() has just put this group into m_headers and m_contents. Looking either up
    // before that call would yield a null pointer.
    m_headers[SidebarModel::Group::allNotes]->setAccessibleName(QStringLiteral("zavelo.sidebar.allNotes"));
    m_filterLayout = new QVBoxLayout(m_contents[SidebarModel::Group::allNotes]);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    m_filterLayout->setSpacing(0);

    addHeaderGroup(column, SidebarModel::Group::calendar, QStringLiteral("calendar"), QStringLiteral("日历"));
    // Only the empty layout is made here; its rows arrive later through setCalendarRows().
    m_calendarLayout = new QVBoxLayout(m_contents[SidebarModel::Group::calendar]);
    m_calendarLayout->setContentsMargins(0, 4, 0, 4);
    m_calendarLayout->setSpacing(8);

    // The pinned group's header toggles only, and shows its state in its pin.
    auto *pinnedRow = new QWidget;
    auto *pinnedRowLayout = new QHBoxLayout(pinnedRow);
    pinnedRowLayout->setContentsMargins(0, 0, 0, 0);
    m_pinnedHeader = new SidebarPinnedHeader(pinnedRow);
    pinnedRowLayout->addWidget(m_pinnedHeader);
    pinnedRowLayout->addStretch(1);
    addGroup(column, SidebarModel::Group::pinnedTags, pinnedRow);
    // The header and its pin are separate buttons, so both are connected to the same action.
    for (QAbstractButton *toggle : {static_cast<QAbstractButton *>(m_pinnedHeader),
                                    static_cast<QAbstractButton *>(m_pinnedHeader->pinButton())})
        connect(toggle, &QAbstractButton::clicked, this,
                [this] { m_model.clickHeader(SidebarModel::Group::pinnedTags); });
    QWidget *pinnedContent = m_contents[SidebarModel::Group::pinnedTags];
    auto *pinnedLayout = new QVBoxLayout(pinnedContent);
    pinnedLayout->setContentsMargins(0, 0, 0, 0);
    // The list and the placeholder share the group's content, and updatePinned() shows one or the
    // other.
    m_pinned = new SidebarTagTreeView(model, model.pinnedModel(), SidebarTagTreeView::Kind::pinned, pinnedContent);
    m_pinnedEmpty = placeholder(QStringLiteral("暂无置顶标签"), pinnedContent);
    pinnedLayout->addWidget(m_pinned);
    pinnedLayout->addWidget(m_pinnedEmpty);

    addHeaderGroup(column, SidebarModel::Group::allTags, QStringLiteral("tag"), QStringLiteral("全部标签"));
    auto *allTagsLayout = new QVBoxLayout(m_contents[SidebarModel::Group::allTags]);
    allTagsLayout->setContentsMargins(0, 0, 0, 0);
    // Unlike the two groups below the divider, this tree has no placeholder and so no entry in
    // m_emptyTexts.
    auto *allTree = new SidebarTagTreeView(model, model.treeModel(TagScope::all), SidebarTagTreeView::Kind::tree,
                                           m_contents[SidebarModel::Group::allTags]);
    m_trees.insert(TagScope::all, allTree);
    allTagsLayout->addWidget(allTree);

    auto *divider = new QFrame(content);
    divider->setFixedHeight(1);
    // A style sheet of its own: the content's makes every background clear.
    DSThemeChange::setStyleSheet(*divider, [] {
        return QStringLiteral("background: %1;").arg(DS::Colors::separator().name(QColor::HexArgb));
    });
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(12, 8, 12, 8);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);

    // The root tag doubles as the group's title, and updateSelection() compares the selected tag
    // with the same constant.
    addBottomGroup(column, SidebarModel::Group::notes, QStringLiteral("note.text"), SidebarTagSummaryKit::notesRoot,
                   TagScope::notes, QStringLiteral("暂无备忘录标签"));
    addBottomGroup(column, SidebarModel::Group::personalColumn, QStringLiteral("text.rectangle.page"),
                   SidebarTagSummaryKit::personalColumnRoot, TagScope::personalColumn,
                   QStringLiteral("点击下方按钮，AI 自动总结本月笔记"));
    auto *launcherRow = new QHBoxLayout;
    launcherRow->setContentsMargins(4, 6, 0, 0);
    m_launcher = new ReviewLauncherButton(model.launcher(), m_contents[SidebarModel::Group::personalColumn]);
    launcherRow->addWidget(m_launcher);
    launcherRow->addStretch(1);
    // addBottomGroup() has already given this content its QVBoxLayout, which makes the cast valid.
    // The launcher comes below the tree and the placeholder and folds away with them.
    static_cast<QVBoxLayout *>(m_contents[SidebarModel::Group::personalColumn]->layout())->addLayout(launcherRow);

    m_entryLayout = new QVBoxLayout;
    m_entryLayout->setContentsMargins(0, 4, 0, 0);
    m_entryLayout->setSpacing(0);
    column->addLayout(m_entryLayout);
    // Takes up the spare height when the sidebar is taller than its content, so the groups stay
    // together at the top.
    column->addStretch(1);
    // Has to come before rebuildEntryRows(), which creates its buttons as children of widget().
    // The scroll area owns the content from here on.
    setWidget(content);
    content->setStyleSheet(QStringLiteral("background: transparent;"));

    connect(&model, &SidebarModel::expansionChanged, this, &SidebarView::updateExpansion);
    connect(&model, &SidebarModel::entriesChanged, this, [this] {
        rebuildFilterRows();
        rebuildEntryRows();
    });
    // New lists bring new counts for the entry buttons and may fill or empty a tree, so both are
    // read again from the model.
    connect(&model, &SidebarModel::listsChanged, this, [this] {
        rebuildEntryRows();
        for (auto it = m_emptyTexts.cbegin(); it != m_emptyTexts.cend(); ++it)
            it.value()->setVisible(m_model.treeModel(it.key()).rowCount() == 0);
    });
    connect(&model, &SidebarModel::pinnedTagsChanged, this, &SidebarView::updatePinned);
    connect(&model, &SidebarModel::selectedTagChanged, this, &SidebarView::updateSelection);
    connect(&model, &SidebarModel::tagFontSizeChanged, this, &SidebarView::updateFontSize);

    // The signals connected above report later changes only, so the present state is read once by
    // hand.
    rebuildFilterRows();
    rebuildEntryRows();
    updatePinned();
    for (SidebarModel::Group group : m_contents.keys())
        updateExpansion(group);
    updateFontSize();
    for (auto it = m_emptyTexts.cbegin(); it != m_emptyTexts.cend(); ++it)
        it.value()->setVisible(m_model.treeModel(it.key()).rowCount() == 0);
}

QWidget *SidebarView::addGroup(QVBoxLayout *column, SidebarModel::Group group, QWidget *headerWidget)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The stretch gives the header all the spare width and pushes the chevron to the right edge.
    row->addWidget(headerWidget, 1);
    auto *chevron = new DisclosureButton(headerWidget->parentWidget());
    // The chevron does not turn its own arrow. It asks the model for the opposite state, and
    // updateExpansion() turns it when expansionChanged arrives.
    connect(chevron, &QAbstractButton::clicked, this,
            [this, group] { m_model.setExpanded(group, !m_model.isExpanded(group)); });
    m_disclosures.insert(group, chevron);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The header and the chevron may have no parent until now; adding the row to the column's
    // layout makes them children of the content widget.
    column->addLayout(row);
    auto *content = new QWidget;
    m_contents.insert(group, content);
    auto *fold = new DSUnfoldBox(content, headerWidget->parentWidget());
    m_folds.insert(group, fold);
    column->addWidget(fold);
    // The content comes back without a layout, and the caller installs one to suit its rows.
    return content;
}

void SidebarView::addHeaderGroup(QVBoxLayout *column, SidebarModel::Group group, const QString &icon,
                                 const QString &title)
{
    // During construction setWidget() has not run yet, so widget() is null and the label begins
    // without a parent.
    auto *label = new SidebarGroupLabel(icon, title, widget() ? widget() : nullptr);
    m_headers.insert(group, label);
    QWidget *content = addGroup(column, group, label);
    Q_UNUSED(content);
    connect(label, &SidebarGroupLabel::clicked, this, [this, group] { m_model.clickHeader(group); });
}

void SidebarView::addBottomGroup(QVBoxLayout *column, SidebarModel::Group group, const QString &icon,
                                 const QString &title, TagScope scope, const QString &emptyText)
{
    auto *labelRow = new QWidget;
    auto *labelLayout = new QHBoxLayout(labelRow);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    auto *label = new SidebarEntryRow(SidebarEntryRow::Look::groupLabel, icon, title, labelRow);
    labelLayout->addWidget(label);
    labelLayout->addStretch(1);
    m_groupLabels.insert(group, label);
    // The label and the chevron act separately: a click here goes to clickGroupLabel(), while the
    // chevron only opens or closes the group.
    connect(label, &SidebarEntryRow::clicked, this, [this, group] { m_model.clickGroupLabel(group); });
    QWidget *content = addGroup(column, group, labelRow);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tree = new SidebarTagTreeView(m_model, m_model.treeModel(scope), SidebarTagTreeView::Kind::tree, content);
    m_trees.insert(scope, tree);
    layout->addWidget(tree);
    QLabel *empty = placeholder(emptyText, content);
    // Filed by scope, so that the placeholder's visibility can be worked out from the tree model
    // of the same scope.
    m_emptyTexts.insert(scope, empty);
    layout->addWidget(empty);
}

QLabel *SidebarView::placeholder(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps QLabel from guessing whether the text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DS::Fonts::ui(11));
    label->setContentsMargins(8, 4, 8, 4);
    DSThemeChange::setColor(*label, QPalette::WindowText, &DS::Colors::tertiaryText);
    return label;
}

SidebarTagTreeView *SidebarView::tree(TagScope scope) const
{
    // Gives null for a scope without a tree. Unlike operator[], value() adds no entry for it.
    return m_trees.value(scope);
}

void SidebarView::setTagActions(SidebarTagActions *actions)
{
    // The pinned list is not in m_trees and has to be told separately. The views keep the bare
    // pointer without owning it, so it must stay valid as long as they use it; null turns menus
    // and tag drops off.
    m_pinned->setTagActions(actions);
    for (SidebarTagTreeView *view : std::as_const(m_trees))
        view->setTagActions(actions);
}

void SidebarView::setCalendarRows(QWidget *heatmap, QWidget *calendar)
{
    for (QWidget *row : {heatmap, calendar}) {
        // Either widget may be null and is then left out. Rows are added after those already
        // there, so a second call adds to the group and replaces nothing.
        if (row)
            m_calendarLayout->addWidget(row);
    }
}

void SidebarView::setBottomInset(int height)
{
    // The band is the scroll area's own, filled with the sidebar's background.
    setViewportMargins(0, 0, 0, height);
}

void SidebarView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // A show event comes each time the sidebar is shown again, but the model is told of the first
    // one only.
    if (!m_appeared) {
        m_appeared = true;
        m_model.appeared();
    }
}

void SidebarView::rebuildFilterRows()
{
    const QList<SidebarModel::FilterRow> rows = m_model.filterRows();
    if (rows.size() == m_filterRows.size())
        return;
    // Deleting a widget also takes it out of its layout, so m_filterLayout is empty before the new
    // buttons go in.
    qDeleteAll(m_filterRows);
    m_filterRows.clear();
    for (const SidebarModel::FilterRow &row : rows) {
        auto *button = new SidebarEntryRow(SidebarEntryRow::Look::filter, row.icon, row.title,
                                           m_contents[SidebarModel::Group::allNotes]);
        button->setFontSize(m_model.tagFontSize());
        // The filter is copied into the handler, because row belongs to a list that ends with this
        // method.
        connect(button, &SidebarEntryRow::clicked, this, [this, filter = row.filter] { m_model.runFilter(filter); });
        m_filterLayout->addWidget(button);
        m_filterRows.append(button);
    }
}

void SidebarView::rebuildEntryRows()
{
    const QList<SidebarModel::EntryRow> rows = m_model.entryRows();
    // Buttons are made anew only when the number of entries changes. Otherwise they stay, and the
    // loop below refreshes their counts and selection, which is all a plain reload needs.
    if (rows.size() != m_entryRows.size()) {
        qDeleteAll(m_entryRows);
        m_entryRows.clear();
        for (const SidebarModel::EntryRow &row : rows) {
            auto *button = new SidebarEntryRow(SidebarEntryRow::Look::entry, row.icon, row.title, widget());
            if (row.entry == SidebarModel::Entry::trash)
                button->setAccessibleName(QStringLiteral("zavelo.sidebar.trash"));
            button->setFontSize(m_model.tagFontSize());
            connect(button, &SidebarEntryRow::clicked, this, [this, entry = row.entry] { m_model.openEntry(entry); });
            m_entryLayout->addWidget(button);
            m_entryRows.append(button);
        }
    }
    // Indexing both lists with i relies on the block above, which leaves one button per row in the
    // model's order.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_entryRows[i]->setCount(rows[i].count);
        m_entryRows[i]->setSelected(m_model.isShown(rows[i].entry));
    }
}

void SidebarView::updateExpansion(SidebarModel::Group group)
{
    const bool open = m_model.isExpanded(group);
    if (DSUnfoldBox *fold = m_folds.value(group))
        fold->setOpen(open, DS::Anims::expand());
    // addGroup() puts nothing but DisclosureButtons into this map, so the static cast holds. The
    // class has no Q_OBJECT, which rules out qobject_cast.
    if (auto *chevron = static_cast<DisclosureButton *>(m_disclosures.value(group)))
        chevron->setOpen(open);
    // The pinned header shows the open state itself, in addition to the chevron.
    if (group == SidebarModel::Group::pinnedTags)
        m_pinnedHeader->setOpen(open);
}

void SidebarView::updatePinned()
{
    const bool empty = m_model.pinnedTags().isEmpty();
    m_pinned->setVisible(!empty);
    m_pinnedEmpty->setVisible(empty);
}

void SidebarView::updateSelection()
{
    const std::optional<QString> selected = m_model.selectedTag();
    // With no tag selected the optional is empty and equals neither root, so both labels are
    // cleared. The whole tag is compared, so selecting a tag beneath a root does not light up the
    // root's label.
    m_groupLabels[SidebarModel::Group::notes]->setSelected(selected == SidebarTagSummaryKit::notesRoot);
    m_groupLabels[SidebarModel::Group::personalColumn]->setSelected(selected ==
                                                                     SidebarTagSummaryKit::personalColumnRoot);
}

void SidebarView::updateFontSize()
{
    const qreal fs = m_model.tagFontSize();
    // The tag trees are missing here because they listen for the font size themselves. Filter and
    // entry buttons built later get the size when they are created.
    for (SidebarGroupLabel *label : std::as_const(m_headers))
        label->setFontSize(headerSize(fs));
    m_pinnedHeader->setFontSize(headerSize(fs));
    for (SidebarEntryRow *row : std::as_const(m_filterRows))
        row->setFontSize(fs);
    for (SidebarEntryRow *row : std::as_const(m_entryRows))
        row->setFontSize(fs);
    for (SidebarEntryRow *row : std::as_const(m_groupLabels))
        row->setFontSize(fs);
}
