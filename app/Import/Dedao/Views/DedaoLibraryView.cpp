/*
 * Lays out the notes page and keeps it in step with the model, which holds the items, the query
 * and the selection. Clicks and typing end in calls to the model; its three signals come back here
 * and are turned into refreshes of the widgets. Nested stacks choose what is seen: empty page or
 * split, spinner or list, hint or memo. The refresh functions dereference widgets that the build
 * functions set, so the building has to come before the first refresh. The chips are torn down and
 * remade when their faces change, while the stacks and the memo view are updated in place.
 */
#include "Import/Dedao/Views/DedaoLibraryView.h"

#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"
#include "Import/Dedao/DedaoNoteConverter.h"
#include "Import/Dedao/Views/DedaoChip.h"
#include "Import/Dedao/Views/DedaoLibraryListModel.h"
#include "Import/Dedao/Views/DedaoLibraryRowDelegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The colour comes as a function, not a value, so each run of the theme callback reads the colour
// of the moment. No other line here sets an icon: the first one too comes from that callback.
QToolButton *DedaoLibraryViewSymbolButton(const QString &symbol, int size, QColor (*color)(), QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    DSThemeChange::follow(*button, [button, symbol, size, color] {
        // Tinted at the button's device pixel ratio as it is when the callback runs, so the symbol
        // stays sharp on a scaled screen.
        button->setIcon(QIcon(DS::Icons::tinted(symbol, QSize(size, size), color(), button->devicePixelRatioF())));
    });
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    return button;
}

// The line is nothing but the frame's own background, one pixel wide. It needs the auto fill:
// without it the Window colour of the palette would not be painted.
QFrame *DedaoLibraryViewVerticalRule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    DSThemeChange::setColor(*line, QPalette::Window, &DS::Colors::separator);
    return line;
}

} // namespace

DedaoLibraryView::DedaoLibraryView(DedaoLibraryModel *model, double bodyFontSize, QWidget *parent)
    : QWidget(parent), m_model(model), m_bodyFontSize(bodyFontSize)
{
    // Makes the page the model's QObject parent, so the model is deleted along with the page and
    // must not be deleted by the caller.
    m_model->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(DS::Widgets::separator(this));
    m_content = new QStackedWidget(this);
    m_empty = buildEmptyState();
    m_split = buildSplit();
    m_content->addWidget(m_empty);
    m_content->addWidget(m_split);
    column->addWidget(m_content, 1);

    // Connected once the widgets exist, since the handlers use them without null checks. The
    // refresh at the end of the constructor then fetches the state the model already had, for
    // which no signal will come.
    connect(m_model, &DedaoLibraryModel::contentChanged, this, &DedaoLibraryView::refreshContent);
    connect(m_model, &DedaoLibraryModel::selectionChanged, this, &DedaoLibraryView::selectionMoved);
    connect(m_model, &DedaoLibraryModel::queryChanged, this, [this] {
        // Text typed by the user is already in the field when this runs, and writing it again
        // would throw the cursor to the end. The field is rewritten only when the query was
        // changed elsewhere, as by the clear button.
        if (m_search->text() != m_model->query())
            m_search->setText(m_model->query());
        // A click on the clear button empties the query and thereby hides the button itself while
        // it may hold the focus, hence DSFocusKeeper rather than a plain setVisible().
        DSFocusKeeper::setVisible(*m_clearSearch, !m_model->query().isEmpty());
        // The keyword highlighted in the memo is asked of the model again on each change of the
        // query.
        refreshDetail();
    });
    refreshContent();
}

// Creates the summary label, the search field and the two symbol buttons that other functions use
// later, and wires the header's controls to the model. None of these connections touches the list
// or the memo directly.
QWidget *DedaoLibraryView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    QLabel *symbol = DS::Widgets::symbolLabel(QStringLiteral("brain.head.profile"), 15, &DS::Colors::accent, header);
    symbol->setObjectName(QStringLiteral("dedaoTitleSymbol"));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(DS::Widgets::plainLabel(QStringLiteral("得到大脑"), DS::Fonts::serif(16, QFont::DemiBold),
                                           &DS::Colors::primaryText, header),
                   0, Qt::AlignVCenter);
    m_summary = DS::Widgets::plainLabel(QString(), DS::Fonts::ui(11), &DS::Colors::tertiaryText, header);
    row->addWidget(m_summary, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto *searchBox = new QFrame(header);
    // The style sheet below selects by this name, so the two must stay the same. The selector also
    // keeps the border and the background off the field and the buttons inside the box.
    searchBox->setObjectName(QStringLiteral("dedaoSearchBox"));
    DSThemeChange::setStyleSheet(*searchBox, [] {
        // HexArgb writes the colours with their alpha part. The plain #rrggbb form would drop the
        // 0.15 opacity and draw the border at full strength.
        return QStringLiteral("#dedaoSearchBox { background: %1; border: 0.6px solid %2; border-radius: 8px; }")
            .arg(DS::Colors::controlBackground().name(QColor::HexArgb),
                 DS::Colors::withOpacity(DS::Colors::secondaryText(), 0.15).name(QColor::HexArgb));
    });
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(8, 4, 6, 4);
    searchRow->setSpacing(6);
    QLabel *magnifier =
        DS::Widgets::symbolLabel(QStringLiteral("magnifyingglass"), 11, &DS::Colors::tertiaryText, searchBox);
    magnifier->setObjectName(QStringLiteral("dedaoSearchSymbol"));
    searchRow->addWidget(magnifier);
    m_search = new QLineEdit(searchBox);
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("搜索标题或正文"));
    m_search->setFont(DS::Fonts::ui(12));
    m_search->setFixedWidth(200);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    searchRow->addWidget(m_search);
    m_clearSearch =
        DedaoLibraryViewSymbolButton(QStringLiteral("xmark.circle.fill"), 11, &DS::Colors::tertiaryText, searchBox);
    m_clearSearch->setObjectName(QStringLiteral("dedaoClearSearch"));
    // Matches the empty field at the start; from then on the queryChanged handler decides.
    m_clearSearch->setVisible(false);
    searchRow->addWidget(m_clearSearch);
    row->addWidget(searchBox, 0, Qt::AlignVCenter);

    m_reload = DedaoLibraryViewSymbolButton(QStringLiteral("arrow.clockwise"), 12, &DS::Colors::secondaryText, header);
    m_reload->setToolTip(QStringLiteral("重新加载（同步过新笔记后点这里）"));
    row->addWidget(m_reload, 0, Qt::AlignVCenter);

    // Also fires when the queryChanged handler rewrites the field. The model then receives the
    // text it already holds as its query.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->setQuery(text); });
    // Clears the query in the model, not the field: the field empties and the button hides through
    // queryChanged, the same path as for any other change.
    connect(m_clearSearch, &QToolButton::clicked, this, [this] { m_model->setQuery(QString()); });
    DSFocusKeeper::servesField(*m_clearSearch, *m_search);
    // Loads without the reset() that showEvent() does first.
    connect(m_reload, &QToolButton::clicked, this, [this] { m_model->loadItems(); });
    return header;
}

// A fixed page with no state of its own. The equal stretches above and below hold the symbol and
// the two lines in the middle of the height.
QWidget *DedaoLibraryView::buildEmptyState()
{
    auto *empty = new QWidget(this);
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(
        DS::Widgets::symbolLabel(QStringLiteral("brain.head.profile"), 34, &DS::Colors::tertiaryText, empty), 0,
        Qt::AlignHCenter);
    column->addWidget(DS::Widgets::plainLabel(QStringLiteral("还没有得到大脑的笔记"), DS::Fonts::ui(13),
                                              &DS::Colors::secondaryText, empty),
                      0, Qt::AlignHCenter);
    column->addWidget(DS::Widgets::plainLabel(QStringLiteral("去「设置 → 导入」配置凭据并同步"), DS::Fonts::ui(11),
                                              &DS::Colors::tertiaryText, empty),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// Puts the chip bar and the list in a column of fixed width and gives the rest of the width to the
// detail side. It calls buildDetail() itself, so the detail widgets exist as soon as this returns.
QWidget *DedaoLibraryView::buildSplit()
{
    auto *split = new QWidget(this);
    auto *row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(split);
    left->setFixedWidth(listWidth);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto *chipHost = new QWidget;
    chipHost->setAutoFillBackground(false);
    // The bar keeps its height before the chips arrive.
    chipHost->setMinimumHeight(40);
    m_chipRow = new QHBoxLayout(chipHost);
    m_chipRow->setContentsMargins(12, 8, 12, 8);
    m_chipRow->setSpacing(5);
    // This stretch stays the last item of the row. It pushes the chips to the left, and
    // refreshChips() counts on it when it inserts at count() - 1.
    m_chipRow->addStretch(1);
    m_chipArea = new SidewaysScrollArea(chipHost, left);
    m_chipArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    leftColumn->addWidget(m_chipArea);
    leftColumn->addWidget(DS::Widgets::separator(left));

    m_listStack = new QStackedWidget(left);
    m_loading = new QWidget(m_listStack);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(0, 28, 0, 0);
    loadingColumn->setSpacing(8);
    loadingColumn->addWidget(new DSSpinner(16, m_loading), 0, Qt::AlignHCenter);
    loadingColumn->addWidget(DS::Widgets::plainLabel(QStringLiteral("正在加载笔记…"), DS::Fonts::ui(11),
                                                     &DS::Colors::tertiaryText, m_loading),
                             0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_listStack->addWidget(m_loading);

    m_list = new QListView(m_listStack);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and take its height for the others, which keeps long lists
    // quick. The delegate must therefore give rows of equal size.
    m_list->setUniformItemSizes(true);
    // The selection lives in the model, not in the view. A click goes to selectItem() and the view
    // has no selection of its own that could disagree; in return selectionMoved() has to ask for
    // the repaint.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A bar that is there at all times keeps the width of the rows the same whether or not the
    // list overflows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_rows = new DedaoLibraryListModel(*m_model, m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new DedaoLibraryRowDelegate(m_list));
    // Passes the item's id rather than its row number, since a row stands for another item once
    // the list changes.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_model->selectItem(index.data(DedaoLibraryListModel::IdRole).toString());
    });
    m_listStack->addWidget(m_list);
    leftColumn->addWidget(m_listStack, 1);

    row->addWidget(left);
    row->addWidget(DedaoLibraryViewVerticalRule(split));
    row->addWidget(buildDetail(), 1);
    return split;
}

// Builds the stack of the reading side: a hint page for no selection and the memo page. The labels
// start without text and the body is empty; refreshDetail() fills them when an item is selected.
QWidget *DedaoLibraryView::buildDetail()
{
    m_detailStack = new QStackedWidget(this);
    m_detailEmpty = new QWidget(m_detailStack);
    auto *emptyColumn = new QVBoxLayout(m_detailEmpty);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(DS::Widgets::symbolLabel(QStringLiteral("doc.text.magnifyingglass"), 30,
                                                    &DS::Colors::tertiaryText, m_detailEmpty),
                           0, Qt::AlignHCenter);
    emptyColumn->addWidget(DS::Widgets::plainLabel(QStringLiteral("选择左侧笔记阅读"), DS::Fonts::ui(12),
                                                   &DS::Colors::tertiaryText, m_detailEmpty),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_detailStack->addWidget(m_detailEmpty);

    m_detail = new QWidget(m_detailStack);
    auto *column = new QVBoxLayout(m_detail);
    column->setContentsMargins(20, 14, 20, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    header->setSpacing(12);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(3);
    m_detailDate = DS::Widgets::plainLabel(QString(), DS::Fonts::ui(11), &DS::Colors::tertiaryText, m_detail);
    m_detailTags = DS::Widgets::plainLabel(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, m_detail);
    m_detailTags->setWordWrap(true);
    // Room for two lines of tags and two pixels more: with a line spacing of 14 that is 30. Tags
    // that wrap past the second line are cut off. The height is measured once, so a later change
    // of the label's font would need it set again.
    m_detailTags->setMaximumHeight(QFontMetrics(m_detailTags->font()).lineSpacing() * 2 + 2);
    lines->addWidget(m_detailDate);
    lines->addWidget(m_detailTags);
    header->addLayout(lines, 1);
    m_delete = DS::Widgets::textButton(QStringLiteral("删除"), &DS::Colors::error, m_detail);
    m_delete->setSymbol(QStringLiteral("trash"), 11);
    m_delete->setFont(DS::Fonts::ui(11));
    m_delete->setToolTip(QStringLiteral("移入回收站，可恢复"));
    header->addWidget(m_delete, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(DS::Widgets::separator(m_detail));
    m_imageOnlyNotice = DS::Widgets::plainLabel(DedaoNoteConverter::imageOnlyPlaceholder, DS::Fonts::ui(11),
                                                &DS::Colors::warning, m_detail);
    column->addWidget(m_imageOnlyNotice);
    auto *scroll = new QScrollArea(m_detail);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body host follow the width of the viewport, so the text wraps to it. With the
    // horizontal bar off, anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *bodyHost = new QWidget(scroll);
    bodyHost->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(bodyHost);
    bodyColumn->setContentsMargins(0, 0, 8, 16);
    m_body = new MarkdownTextView(QString(), MarkdownRenderOptions{}, bodyHost);
    bodyColumn->addWidget(m_body);
    // Takes up the spare height, so a short memo stays at the top.
    bodyColumn->addStretch(1);
    scroll->setWidget(bodyHost);
    bodyHost->setAutoFillBackground(false); // setWidget() turned it on
    column->addWidget(scroll, 1);
    m_detailStack->addWidget(m_detail);

    connect(m_delete, &DSButton::clicked, this, &DedaoLibraryView::askDelete);
    return m_detailStack;
}

// Sizes equal up to rounding are ignored. With no item selected only the stored value changes, and
// the next refreshDetail() that finds an item uses it.
void DedaoLibraryView::setBodyFontSize(double points)
{
    if (qFuzzyCompare(points, m_bodyFontSize))
        return;
    m_bodyFontSize = points;
    refreshDetail();
}

// Asks the stack for its current page, not for visibility, so the answer holds while the whole
// page is hidden too.
bool DedaoLibraryView::showsEmptyState() const
{
    return m_content->currentWidget() == m_empty;
}

bool DedaoLibraryView::showsLoadingPlaceholder() const
{
    // The inner stacks keep their own current page while the empty state covers them, so the outer
    // stack has to be asked as well.
    return m_content->currentWidget() == m_split && m_listStack->currentWidget() == m_loading;
}

bool DedaoLibraryView::showsDetail() const
{
    return m_content->currentWidget() == m_split && m_detailStack->currentWidget() == m_detail;
}

// Spontaneous events come from the window system. The ones that get past the check come from the
// program showing the page or a parent of it, the first showing included, which is what starts the
// first load: the constructor loads nothing.
void DedaoLibraryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window brought back from the task bar shows the page as it was.
    if (event->spontaneous())
        return;
    // The page is kept while hidden: every showing starts like a new library.
    m_model->reset();
    // Follows the reset, so the load begins from the cleared state rather than being started and
    // then reset.
    m_model->loadItems();
}

// The list, the chip area and the memo's scroll area are kept transparent, so this one wash is the
// background behind them.
void DedaoLibraryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.4));
}

// No items and no load running gives the empty page; no items during a load gives the split with
// the spinner; items give the split with the list, even during a load, so a reload does not blank
// the rows the model still has.
void DedaoLibraryView::refreshContent()
{
    m_summary->setText(m_model->summaryText());
    const bool empty = m_model->items().isEmpty();
    m_content->setCurrentWidget(empty && !m_model->isLoading() ? m_empty : m_split);
    m_listStack->setCurrentWidget(empty && m_model->isLoading() ? m_loading : static_cast<QWidget *>(m_list));
    refreshChips();
    refreshDetail();
}

// Describes the wanted chips first, then compares that description with the chips on screen, and
// only on a difference replaces the whole set.
void DedaoLibraryView::refreshChips()
{
    struct ChipFace {
        // Names the chip's widget: the chip keeps the focus through a rebuild by it.
        QString key;
        QString label;
        int count;
        bool selected;
        bool warning;
        std::function<void()> action;
    };
    QList<ChipFace> faces;
    // No value means that no tag is chosen, which is what lights the first chip.
    const std::optional<QString> &selected = m_model->selectedTag();
    faces.append({QStringLiteral("dedaoChip:all"), QStringLiteral("全部"), static_cast<int>(m_model->items().size()),
                  !selected, false, [this] { m_model->selectAllTags(); }});
    for (const DedaoLibraryModel::TagCount &tag : m_model->availableTags()) {
        // The label drops what stands before the first slash: "a/b" shows "b", "a/b/c" shows
        // "b/c", and a tag without a slash shows whole. Key and action keep the full tag, so two
        // tags with the same label still select different notes.
        const qsizetype slash = tag.tag.indexOf(QLatin1Char('/'));
        // The tag is captured by copy because the action runs from the event loop, when the loop
        // variable is long gone.
        faces.append({QStringLiteral("dedaoChip:tag:") + tag.tag, slash < 0 ? tag.tag : tag.tag.mid(slash + 1),
                      tag.count, selected == tag.tag, false, [this, name = tag.tag] { m_model->toggleTag(name); }});
    }
    // Shares the selection slot of the tags: its marker goes through toggleTag() like a tag, so it
    // is never lit together with a tag chip.
    if (m_model->imageOnlyCount() >= 1)
        faces.append({QStringLiteral("dedaoChip:imageOnly"), QStringLiteral("只有图片"), m_model->imageOnlyCount(),
                      selected == DedaoLibraryModel::imageOnlySelection, true,
                      [this] { m_model->toggleTag(DedaoLibraryModel::imageOnlySelection); }});

    // Rebuilt only when a chip's face changes, not on every search keystroke.
    QString signature;
    // A selected chip "x" with 12 notes adds x, 0x1f, "121", 0x1e. The last digit is the selected
    // flag, so the count before it can be read in one way only.
    for (const ChipFace &face : faces)
        signature += face.label + QLatin1Char('\x1f') + QString::number(face.count) + (face.selected ? u'1' : u'0')
            + QLatin1Char('\x1e');
    if (signature == m_chipSignature)
        return;
    m_chipSignature = signature;
    // The old chips leave the member list but stay alive for now, as the focus still has to be
    // handed over from them.
    const QList<DedaoChip *> leaving = std::exchange(m_chips, {});
    for (const ChipFace &face : faces) {
        auto *chip = new DedaoChip(face.label, face.count, face.selected, face.warning, m_chipArea->widget());
        chip->setObjectName(face.key);
        // Queued: the press rebuilds the chips, this one included.
        connect(
            chip, &DedaoChip::clicked, this, [action = face.action] { action(); }, Qt::QueuedConnection);
        // In front of the trailing stretch, and after any old chips, which are still in the row at
        // this point.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
        // Shown now rather than with the next event loop turn, so the row measures with it.
        chip->show();
        m_chips.append(chip);
    }
    // The chip pressed (its press rebuilt them) keeps the focus as its new self.
    for (DedaoChip *chip : leaving)
        DSFocusKeeper::replace(*chip, *m_chipArea->widget());
    // Only after the focus was passed on, as deleting the focused chip first would lose it.
    // Deletion also takes the old chips out of the row.
    qDeleteAll(leaving);
    // Needs the old chips gone, or their width would be counted in.
    m_chipArea->widget()->adjustSize();
}

// Safe to call at any time after building, as it reads everything afresh from the model. It runs
// on changes of content, selection, query and font size, so it hands the memo view only what
// differs.
void DedaoLibraryView::refreshDetail()
{
    const std::optional<DedaoLibraryModel::Item> item = m_model->selectedItem();
    if (!item) {
        m_detailStack->setCurrentWidget(m_detailEmpty);
        return;
    }
    m_detailStack->setCurrentWidget(m_detail);
    // The item has a date without a time of day, so the text ends in 00:00:00.
    m_detailDate->setText(QDateTime(item->date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_detailTags->setText(DedaoLibraryModel::previewTags(item->memo).join(QStringLiteral(" · ")));
    m_imageOnlyNotice->setVisible(DedaoLibraryModel::isImageOnly(item->memo));
    // Built from the defaults on each call and compared as a whole, so a keyword that is gone from
    // the model also disappears from the memo.
    MarkdownRenderOptions options;
    options.baseFontSize = m_bodyFontSize;
    options.staticImageContentWidth = 600;
    options.highlightKeyword = m_model->highlightKeyword().value_or(QString());
    if (m_body->options() != options)
        m_body->setOptions(options);
    if (m_body->text() != item->memo.body)
        m_body->setText(item->memo.body);
}

void DedaoLibraryView::selectionMoved()
{
    refreshDetail();
    // Repaints all visible rows, which covers both the row that lost the selection and the one
    // that gained it.
    m_list->viewport()->update();
    if (const std::optional<QString> &id = m_model->selectedItemId()) {
        // A negative row means the selected item is not among the listed rows; the list then stays
        // where it is.
        const int row = m_rows->rowOf(*id);
        if (row >= 0)
            m_list->scrollTo(m_rows->index(row), QAbstractItemView::EnsureVisible);
    }
}

// Does nothing without a selection or while an earlier question is still open. The open() at the
// end does not wait for the answer, which arrives later through finished().
void DedaoLibraryView::askDelete()
{
    const std::optional<DedaoLibraryModel::Item> item = m_model->selectedItem();
    if (!item || m_confirmation)
        return;
    auto *box = new DSAlert(QStringLiteral("删除这条笔记？"),
                            QStringLiteral("「%1」会移入回收站，可随时恢复。").arg(DedaoLibraryModel::previewTitle(item->memo)),
                            this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QAbstractButton *destructive = box->addChoice(QStringLiteral("移入回收站"), QMessageBox::DestructiveRole);
    QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Return and Escape both end in the choice that keeps the note; moving it takes a deliberate
    // press.
    box->setDefaultChoice(cancel);
    box->setEscapeButton(cancel);
    // The item is copied into the handler, so the note named in the question is the one moved,
    // even if the selection changes meanwhile. The box is still alive here: closing it deletes it
    // later, from the event loop.
    connect(box, &QMessageBox::finished, this, [this, box, destructive, target = *item] {
        if (box->clickedButton() == destructive)
            m_model->deleteItem(target);
    });
    // A QPointer, which turns null by itself when the closed box is deleted and so allows the next
    // question.
    m_confirmation = box;
    box->open();
}
