/*
 * Shows the trash screen: a header with count and actions, a search bar, and a content area that
 * switches between loading, empty and list pages. The model holds the state; clicks and typing
 * call its setters and requests, and its signals run the refresh functions, which write that state
 * back into the widgets. Permanent deletion takes two steps: a question in a window-modal alert,
 * then the model's confirm or cancel call. The refresh functions touch widgets from all three
 * areas, so they may run only after everything is built.
 */
#include "Browser/Trash/TrashBrowserView.h"

#include "Browser/Trash/TrashDateRangeSheet.h"
#include "Browser/Trash/TrashListView.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using DS::Widgets::plainLabel;
using DS::Widgets::symbolLabel;
using DS::Widgets::textButton;

// A horizontal divider keeps the size the separator comes with and stretches with its layout; a
// vertical one is pinned to 1 by 16 so that it stays a short tick between buttons instead of
// filling the row's height.
QFrame *line(Qt::Orientation orientation, QWidget *parent)
{
    QFrame *divider = DS::Widgets::separator(parent);
    if (orientation == Qt::Vertical)
        divider->setFixedSize(1, 16);
    return divider;
}

// The colour comes as a function, not as a value, so callers pass the address of a palette entry.
// With only a symbol on the button, the tooltip is the one place that puts the action into words.
DSButton *iconButton(const QString &symbol, QColor (*color)(), const QString &tip, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(color), parent);
    button->setSymbol(symbol, 13);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The model is built first, in the initializer list, because the header, the search bar and the
// list all take its address or a reference to it while they are being made.
TrashBrowserView::TrashBrowserView(TrashBrowserModel::Setup setup, QWidget *parent)
    : QWidget(parent), m_model(std::move(setup))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader();
    column->addWidget(m_header);
    column->addWidget(line(Qt::Horizontal, this));
    m_searchBar = buildSearchBar();
    column->addWidget(m_searchBar);
    m_searchDivider = line(Qt::Horizontal, this);
    column->addWidget(m_searchDivider);

    // The stack takes all the height left over (stretch 1). Which page is current is decided in
    // refreshListing() alone, from the model's content state.
    m_content = new QStackedWidget(this);
    m_loading = new QWidget(m_content);
    auto *loading = new QVBoxLayout(m_loading);
    loading->setSpacing(8);
    loading->addStretch(1);
    m_loadingSpinner = new DSSpinner(20, m_loading, &DS::Colors::secondaryText);
    loading->addWidget(m_loadingSpinner, 0, Qt::AlignHCenter);
    auto *loadingText =
        plainLabel(QStringLiteral("正在读取回收站…"), DS::Fonts::ui(13), &DS::Colors::secondaryText, m_loading);
    loading->addWidget(loadingText, 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_content->addWidget(m_loading);
    m_emptyState = buildEmptyState();
    m_content->addWidget(m_emptyState);
    m_list = new TrashListView(m_model, m_content);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    connect(&m_model, &TrashBrowserModel::listingChanged, this, &TrashBrowserView::refreshListing);
    connect(&m_model, &TrashBrowserModel::selectionChanged, this, &TrashBrowserView::refreshSelection);
    connect(&m_model, &TrashBrowserModel::searchChanged, this, &TrashBrowserView::refreshSearch);
    connect(&m_model, &TrashBrowserModel::deleteConfirmationRequested, this, &TrashBrowserView::askDelete);
    // No signal has arrived yet at this point, so the widgets are filled by hand once; later
    // updates come through the connections above.
    refreshListing();
    refreshSelection();
    // The empty state's picture is tinted.
    DSThemeChange::onChange(*this, [this] { refreshSearch(); });
}

QWidget *TrashBrowserView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 20, 12);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(symbolLabel(QStringLiteral("trash"), 16, &DS::Colors::secondaryText, header));
    title->addWidget(
        plainLabel(QStringLiteral("回收站"), DS::Fonts::ui(16, QFont::DemiBold), &DS::Colors::primaryText, header));
    m_badge = plainLabel({}, DS::Fonts::ui(11), &DS::Colors::secondaryText, header);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setContentsMargins(6, 2, 6, 2);
    // The radius is half the badge's height, which makes the ends round: the font's height plus
    // the 2 px margins above and below, halved. A font height of 14 gives (14 + 4) / 2 = 9. The
    // sheet is given as a function because its background colour depends on the theme.
    DSThemeChange::setStyleSheet(*m_badge, [] {
        return QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
            .arg(DS::Colors::elevatedBackground().name(QColor::HexArgb))
            .arg((QFontMetrics(DS::Fonts::ui(11)).height() + 4) / 2);
    });
    title->addWidget(m_badge);
    row->addLayout(title);
    row->addStretch(1);

    m_busyRow = new QWidget(header);
    auto *busy = new QHBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(6);
    m_busySpinner = new DSSpinner(13, m_busyRow, &DS::Colors::secondaryText);
    busy->addWidget(m_busySpinner);
    m_busy = plainLabel(QStringLiteral("正在处理…"), DS::Fonts::ui(12), &DS::Colors::secondaryText, m_busyRow);
    busy->addWidget(m_busy);
    row->addWidget(m_busyRow);

    // The three actions and the divider after them share one parent, so refreshSelection() shows
    // or hides them with a single call and no stray divider is left when nothing is selected.
    m_selectionActions = new QWidget(header);
    auto *actions = new QHBoxLayout(m_selectionActions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_restoreSelected = textButton(QStringLiteral("恢复选中"), &DS::Colors::accent, m_selectionActions);
    m_deleteSelected = textButton(QStringLiteral("删除选中"), &DS::Colors::error, m_selectionActions);
    m_selectNone = textButton(QStringLiteral("全不选"), &DS::Colors::secondaryText, m_selectionActions);
    actions->addWidget(m_restoreSelected);
    actions->addWidget(m_deleteSelected);
    actions->addWidget(m_selectNone);
    actions->addWidget(line(Qt::Vertical, m_selectionActions));
    row->addWidget(m_selectionActions);

    m_dateRange = iconButton(QStringLiteral("calendar.badge.minus"), &DS::Colors::secondaryText,
                             QStringLiteral("按日期范围删除"), header);
    row->addWidget(m_dateRange);
    m_empty = iconButton(QStringLiteral("trash.fill"), &DS::Colors::error, QStringLiteral("清空回收站"), header);
    row->addWidget(m_empty);

    // Restoring goes straight to the model without a question. Deleting only files a request here:
    // the model answers with deleteConfirmationRequested, which opens the alert in askDelete().
    connect(m_restoreSelected, &DSButton::clicked, &m_model, &TrashBrowserModel::restoreSelected);
    connect(m_deleteSelected, &DSButton::clicked, &m_model, &TrashBrowserModel::requestDeleteSelected);
    connect(m_selectNone, &DSButton::clicked, &m_model, &TrashBrowserModel::selectNone);
    connect(m_dateRange, &DSButton::clicked, this, &TrashBrowserView::openDateRange);
    // Emptying has no request step in the model, so the view asks first and calls the model only
    // after a yes.
    connect(m_empty, &DSButton::clicked, this, &TrashBrowserView::askEmpty);
    return header;
}

QWidget *TrashBrowserView::buildSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(8);
    row->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), 11, &DS::Colors::tertiaryText, bar));

    auto *modes = new QWidget(bar);
    modes->setFixedWidth(110);
    auto *segments = new QHBoxLayout(modes);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default, so one segment is checked at a time. Each id is the
    // mode's enum value: a click casts the id back to the mode, and refreshSearch() finds the
    // segment to check by the same number.
    m_modes = new QButtonGroup(modes);
    for (TrashBrowserModel::SearchMode mode : TrashBrowserChoices::allSearchModes()) {
        auto *segment = new QPushButton(TrashBrowserChoices::label(mode), modes);
        segment->setCheckable(true);
        segment->setFont(DS::Fonts::ui(12));
        // Inside a dialog an auto-default button would react to Enter pressed in the search field
        // and switch the mode.
        segment->setAutoDefault(false);
        m_modes->addButton(segment, int(mode));
        segments->addWidget(segment);
    }
    row->addWidget(modes);

    m_searchField = DS::Widgets::bareField(DS::Fonts::ui(13), bar);
    row->addWidget(m_searchField, 1);
    m_clearSearch = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::tertiaryText), bar);
    m_clearSearch->setSymbol(QStringLiteral("xmark.circle.fill"), 11);
    row->addWidget(m_clearSearch);

    m_sort = new QComboBox(bar);
    m_sort->setFixedWidth(100);
    m_sort->setFont(DS::Fonts::ui(12));
    // The enum value travels as item data, so the order of the entries in the box is free to
    // differ from the order of the enum.
    for (TrashBrowserModel::SortOrder order : TrashBrowserChoices::allSortOrders())
        m_sort->addItem(TrashBrowserChoices::label(order), int(order));
    row->addWidget(m_sort);

    // idClicked comes from user clicks only, not from setChecked(), so refreshSearch() can set the
    // segment without calling back into the model.
    connect(m_modes, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setSearchMode(TrashBrowserModel::SearchMode(id)); });
    // textChanged, unlike textEdited, also fires when refreshSearch() sets the text from code; the
    // model then receives the text it already holds.
    connect(m_searchField, &QLineEdit::textChanged, &m_model, &TrashBrowserModel::setSearchText);
    // Clears the model's text, not the field's; the field follows in refreshSearch().
    connect(m_clearSearch, &DSButton::clicked, this, [this] { m_model.setSearchText({}); });
    DSFocusKeeper::servesField(*m_clearSearch, *m_searchField);
    // As with the segments, activated reports only the user's choice; setCurrentIndex() in
    // refreshSearch() does not trigger it.
    connect(m_sort, &QComboBox::activated, this,
            [this](int index) { m_model.setSortOrder(TrashBrowserModel::SortOrder(m_sort->itemData(index).toInt())); });
    return bar;
}

// One page serves both an empty trash and a search without hits. Icon, title and line are left
// blank here because refreshSearch() picks them by whether there is a search text.
QWidget *TrashBrowserView::buildEmptyState()
{
    auto *state = new QWidget(this);
    auto *column = new QVBoxLayout(state);
    column->setSpacing(12);
    column->addStretch(1);
    m_emptyIcon = new QLabel(state);
    m_emptyIcon->setFixedSize(40, 40);
    column->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = plainLabel({}, DS::Fonts::ui(14, QFont::DemiBold), &DS::Colors::secondaryText, state);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    column->addWidget(m_emptyTitle);
    m_emptyLine = plainLabel({}, DS::Fonts::ui(13), &DS::Colors::tertiaryText, state);
    m_emptyLine->setAlignment(Qt::AlignCenter);
    m_emptyLine->setWordWrap(true);
    column->addWidget(m_emptyLine);
    column->addStretch(1);
    return state;
}

void TrashBrowserView::refreshListing()
{
    // Counts the whole trash, not the search's hits. With 5 entries and a search that finds none,
    // the search bar stays visible, so the user can still change or clear the search.
    const bool hasEntries = m_model.trashCount() > 0;
    const bool busy = m_model.isBusy();
    // The controls that an operation disables or an emptied trash hides keep the keyboard
    // focus in their place, and take it back when they can.
    m_badge->setVisible(hasEntries);
    m_badge->setText(QString::number(m_model.trashCount()));
    DSFocusKeeper::setVisible(*m_empty, hasEntries);
    DSFocusKeeper::setVisible(*m_searchBar, hasEntries);
    m_searchDivider->setVisible(hasEntries);
    m_busyRow->setVisible(busy);
    DSFocusKeeper::setEnabled(*m_header, !busy);
    DSFocusKeeper::setEnabled(*m_searchBar, !busy);
    DSFocusKeeper::setEnabled(*m_content, !busy);
    switch (m_model.content()) {
    case TrashBrowserModel::Content::loading: m_content->setCurrentWidget(m_loading); break;
    case TrashBrowserModel::Content::empty: m_content->setCurrentWidget(m_emptyState); break;
    // Both forms of the listing are drawn by the same list widget, so changing between them does
    // not change the page.
    case TrashBrowserModel::Content::grouped:
    case TrashBrowserModel::Content::flat: m_content->setCurrentWidget(m_list); break;
    }
    refreshSearch();
    refreshSelection();
}

// Goes by the selected ids, not by the listed entries, so the actions stay reachable while a
// search lists none of the selected ones.
void TrashBrowserView::refreshSelection()
{
    DSFocusKeeper::setVisible(*m_selectionActions, !m_model.selectedIds().isEmpty());
}

void TrashBrowserView::refreshSearch()
{
    const QString &text = m_model.searchText();
    // Setting the text moves the cursor to the end and clears the undo history, even when the text
    // is the same. Typing x into the middle of "ab" gives "axb" with the cursor after x; without
    // this test it would jump behind b on the refresh.
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    m_searchField->setPlaceholderText(m_model.searchPlaceholder());
    DSFocusKeeper::setVisible(*m_clearSearch, !text.isEmpty());
    // Relies on buildSearchBar() having made a segment for every mode the model can be in:
    // button() returns null for an unknown id.
    m_modes->button(int(m_model.searchMode()))->setChecked(true);
    m_sort->setCurrentIndex(m_sort->findData(int(m_model.sortOrder())));

    const bool searching = !text.isEmpty();
    // The tint and the screen's pixel ratio are baked into the pixmap, so it is made anew on each
    // refresh; a theme change reaches it only by running this function again.
    m_emptyIcon->setPixmap(
        DS::Icons::tinted(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("trash.slash"), QSize(40, 40),
                          DS::Colors::withOpacity(DS::Colors::accent(), 0.32), devicePixelRatioF()));
    m_emptyTitle->setText(searching ? QStringLiteral("没有找到\"%1\"").arg(text) : QStringLiteral("回收站为空"));
    m_emptyLine->setText(searching ? QStringLiteral("换个关键词，或切换标签/全文搜索")
                                   : QStringLiteral("删除的笔记会先放在这里，确认无用后再清空"));
}

// Opens the alert and returns at once; the answer arrives later through one of the two callbacks.
// Cancel is both the default and the Escape button, so a hasty Enter or Escape deletes nothing.
QMessageBox *TrashBrowserView::confirm(const QString &title, const QString &message, const QString &confirmText,
                                       std::function<void()> onConfirm, std::function<void()> onCancel)
{
    auto *box = new DSAlert(title, message, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *destructive = box->addChoice(confirmText, QMessageBox::DestructiveRole);
    QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setDefaultChoice(cancel);
    box->setEscapeButton(cancel);
    // Anything but a click on the destructive button counts as cancel, including closing the alert
    // in another way. The box can still be read here, since delete-on-close defers its deletion to
    // the event loop.
    connect(box, &QMessageBox::finished, this, [box, destructive, onConfirm, onCancel] {
        if (box->clickedButton() == destructive)
            onConfirm();
        else
            onCancel();
    });
    m_confirmation = box;
    box->open();
    return box;
}

// Cancelling needs no call: the model holds nothing pending for emptying.
void TrashBrowserView::askEmpty()
{
    confirm(
        QStringLiteral("确认清空回收站？"), m_model.emptyQuestion(), QStringLiteral("清空"),
        [this] { m_model.confirmEmpty(); }, [] {});
}

// Here the entries already wait in the model's pending list, so a no must be passed on as well;
// cancelDelete() ends the wait.
void TrashBrowserView::askDelete()
{
    confirm(
        QStringLiteral("确认批量删除？"), m_model.deleteQuestion(), QStringLiteral("删除"),
        [this] { m_model.confirmDelete(); }, [this] { m_model.cancelDelete(); });
}

// The sheet works on this view's model, so a range deletion requested there comes back through
// deleteConfirmationRequested and is asked about like any other.
void TrashBrowserView::openDateRange()
{
    auto *sheet = new TrashDateRangeSheet(m_model, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}

void TrashBrowserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; those keep the search and the selection. Only a show made by the program itself
    // starts over.
    if (!event->spontaneous())
        m_model.reset();
}

void TrashBrowserView::paintEvent(QPaintEvent *)
{
    // The colour is read at every paint, so a repaint is enough to pick up a new theme.
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::appBackground());
}
