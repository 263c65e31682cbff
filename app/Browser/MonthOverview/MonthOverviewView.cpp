/*
 * Shows the month screen as a list of rows and turns clicks into calls on the model. Control runs
 * in a circle: a button calls m_model, the model signals a change, and the view either works out
 * its rows again in reloadRows() or binds a single one anew in rebindRowOf(). The row area reads
 * the result back through this view, its row source, and bindRow() builds a row's content from
 * m_rows and the model's overview together. The two must describe the same month, so m_rows is
 * updated before the area reloads. Content widgets take their values once and change by being
 * built again.
 */
#include "Browser/MonthOverview/MonthOverviewView.h"

#include "Browser/MonthOverview/DensityChart.h"
#include "Browser/MonthOverview/MonthOverviewRowFrame.h"
#include "Browser/MonthOverview/MonthReviewList.h"
#include "Browser/MonthOverview/MonthThreadList.h"
#include "Browser/MonthOverview/OverviewWidgetKit.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSTransitionOverlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace {

using RowKind = MonthOverviewRows::Kind;

// The page's margins; the rows keep the room between them themselves.
constexpr VirtualRowArea::Spacing pageSpacing{24, 24, 0};

// The accent capsule of the navigator's "今天" and "导出本月".
class PillButtonStyle : public DSButtonStyle {
public:
    // Looks the accent up at each call and keeps no colour here. The fill is the accent at 18 %
    // while pressed and at 10 % otherwise; a disabled button fades as a whole to 40 %.
    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look;
        look.font = DS::Fonts::ui(12, QFont::Medium);
        look.foreground = DS::Colors::accent();
        look.background = DS::Colors::withOpacity(DS::Colors::accent(), state.pressed ? 0.18 : 0.1);
        look.cornerRadius = 11;
        look.padding = QMarginsF(8, 4, 8, 4);
        look.opacity = state.enabled ? 1.0 : 0.4;
        return look;
    }
    bool hoverState(bool pointerInside, bool enabled) const override { return pointerInside && enabled; }
};

// The button shows a symbol and no words, so `help` is the one text that explains it. The style
// gets the colour function itself, not a finished colour, which leaves the lookup to the moment of
// use.
DSButton *symbolButton(const QString &name, const QString &help, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::secondaryText), parent);
    button->setSymbol(name, 13);
    // The navigator's 26 in estimatedHeight() is this height; change them together.
    button->setFixedSize(26, 26);
    button->setToolTip(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

DSButton *pillButton(const QString &text, const QString &help, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<PillButtonStyle>(), parent);
    button->setText(text);
    button->setToolTip(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

using namespace OverviewWidgetKit;

// The area gets this view as its row source before the constructor's body runs. m_model and m_rows
// are declared ahead of m_area, so both already exist by then.
MonthOverviewView::MonthOverviewView(MonthOverviewModel::Services services, QWidget *parent)
    : QWidget(parent), m_model(std::move(services)), m_area(new VirtualRowArea(*this, this, pageSpacing))
{
    setObjectName(QStringLiteral("monthOverview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    // Fading stays off between reloads; reloadRows() switches it on just for a folding.
    m_area->setAnimated(false);
    // A scroll area's viewport fills with the base colour.
    for (QWidget *filled : {static_cast<QWidget *>(m_area), m_area->viewport()})
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            DSThemeChange::setColor(*filled, role, &DS::Colors::appBackground);
    // The viewport has to fill its own background for the palette colour set above to show.
    m_area->viewport()->setAutoFillBackground(true);

    connect(&m_model, &MonthOverviewModel::overviewChanged, this, [this] { reloadRows(); });
    connect(&m_model, &MonthOverviewModel::foldingChanged, this, [this] { reloadRows(true); });
    connect(&m_model, &MonthOverviewModel::summaryChanged, this,
            [this] { rebindRowOf(MonthOverviewRows::Kind::summary); });
    // The export's state shows in two places: in the navigator's button, which is enabled or not
    // when it is built, and in the alert, which opens only if the model holds an error.
    connect(&m_model, &MonthOverviewModel::exportChanged, this, [this] {
        rebindRowOf(MonthOverviewRows::Kind::navigator);
        showExportError();
    });
    // No signal has come yet, so the first rows are made from the model's state as it stands.
    reloadRows();
}

// Asks only the model to start over; the rows follow through the signals connected in the
// constructor.
void MonthOverviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window keeps this page alive between visits; every visit starts at this month
    // (a window coming back from the task bar is no new visit).
    if (!event->spontaneous())
        m_model.showCurrentMonth();
}

// Collects the model's state, lets m_rows work out the rows from it and only then tells the area
// to reload. The area reads the rows back through rowCount(), rowIdentity() and bindRow(), so the
// other order would show it the old ones.
void MonthOverviewView::reloadRows(bool unfolding)
{
    MonthOverviewRows::State state;
    // This is the address of the model's own overview, not of a copy: it holds only while the
    // model keeps that overview. Null tells m_rows that there is none.
    state.overview = m_model.overview() ? &*m_model.overview() : nullptr;
    state.expandedThread = m_model.expandedThread();
    state.showAnomalies = m_model.showAnomalies();
    m_rows.update(state);
    // Set for this one reload and taken back right after it, so that a later change does not fade
    // as well.
    m_area->setAnimated(unfolding);
    m_area->reload();
    m_area->setAnimated(false);
    // The rows below a fold stand in their new places at once: what comes or goes passes
    // under them, never drawn over them.
    for (DSTransitionOverlay *fade : {m_area->enteringRows(), m_area->leavingRows()})
        if (fade)
            fade->passUnderOtherWidgets();
}

// Searches by kind because a row's place depends on which rows the month has. A kind without a row
// is no error: a summaryChanged that comes while no summary row stands does nothing.
void MonthOverviewView::rebindRowOf(MonthOverviewRows::Kind kind)
{
    const QList<MonthOverviewRows::Row> &rows = m_rows.rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).kind != kind)
            continue;
        m_area->rebindRow(row);
        return;
    }
}

int MonthOverviewView::rowCount() const
{
    // The list counts in qsizetype, the row area in int.
    return int(m_rows.rows().size());
}

qint64 MonthOverviewView::rowIdentity(int row) const
{
    return m_rows.rows().at(row).identity;
}

int MonthOverviewView::rowKind(int) const
{
    // A frame holds any row's content.
    return 0;
}

// Makes nothing but this frame, which is what allows bindRow() its unchecked cast. The content
// comes later, in bindRow().
QWidget *MonthOverviewView::createRow(int, QWidget *parent)
{
    return new MonthOverviewRowFrame(parent);
}

// Estimates a row's height from its kind, then adds what the row asks for below itself: padding,
// one pixel for a divider and the gap. A thread row with a divider but no padding or gap comes to
// 33 + 1 = 34. The numbers follow the margins and sizes in the row builders, so a change there
// belongs here too.
int MonthOverviewView::estimatedHeight(int row) const
{
    const MonthOverviewRows::Row &shown = m_rows.rows().at(row);
    // Stands only for a kind that the switch does not list.
    int height = 30;
    switch (shown.kind) {
    case RowKind::navigator: height = 26; break;
    // Margins of 16 above and below and the spinner's 16.
    case RowKind::loading: height = 48; break;
    // Two margins of 32, the symbol's 36 and two gaps of 8 make 116; the remaining 44 are for the
    // two texts.
    case RowKind::emptyMonth: height = 160; break;
    case RowKind::stats: height = 56; break;
    // Makes a chart just to ask for its size hint and drops it again; no counts are needed for
    // that.
    case RowKind::chart: height = DensityChart().sizeHint().height(); break;
    case RowKind::threadsTitle: height = 32; break;
    case RowKind::thread: height = 33; break;
    case RowKind::threadEntry: height = 26; break;
    case RowKind::review: height = 30; break;
    case RowKind::summary: height = 60; break;
    case RowKind::noThreads:
    case RowKind::reviewHeader:
    case RowKind::noReviews: height = 24; break;
    }
    return height + shown.paddingBelow + (shown.dividerBelow ? 1 : 0) + shown.gapBelow;
}

// Builds the content afresh on each call and hands it to the frame. The overview is read
// unchecked, and `thread` and `item` index straight into its lists. So a row that shows figures,
// threads or reviews may stand in m_rows only while the model holds the overview it was made from.
void MonthOverviewView::bindRow(QWidget *widget, int row)
{
    auto *frame = static_cast<MonthOverviewRowFrame *>(widget);
    const MonthOverviewRows::Row &shown = m_rows.rows().at(row);
    const std::optional<MonthOverview> &overview = m_model.overview();
    switch (shown.kind) {
    case RowKind::navigator: frame->setRow(shown, navigator()); break;
    case RowKind::loading: frame->setRow(shown, loadingState()); break;
    case RowKind::emptyMonth: frame->setRow(shown, emptyMonth()); break;
    case RowKind::stats: frame->setRow(shown, statsCard(*overview), Qt::AlignLeft); break;
    case RowKind::chart: {
        auto *chart = new DensityChart;
        chart->setObjectName(QStringLiteral("densityChart"));
        chart->setCounts(m_model.daysInMonth(), overview->dailyCounts);
        frame->setRow(shown, chart);
        break;
    }
    case RowKind::threadsTitle: frame->setRow(shown, MonthThreadList::title(nullptr)); break;
    case RowKind::noThreads: frame->setRow(shown, MonthThreadList::noThreads(nullptr)); break;
    case RowKind::thread:
        frame->setRow(shown, MonthThreadList::threadRow(m_model, overview->threads.at(shown.thread), nullptr));
        break;
    case RowKind::threadEntry:
        // `item` counts within its thread here, but within the month's anomalies for a review row.
        frame->setRow(
            shown,
            MonthThreadList::entryRow(m_model, overview->threads.at(shown.thread).entries.at(shown.item), nullptr));
        break;
    case RowKind::reviewHeader:
        frame->setRow(shown, MonthReviewList::header(m_model, overview->anomalies.size(), nullptr));
        break;
    case RowKind::noReviews: frame->setRow(shown, MonthReviewList::noReviews(nullptr)); break;
    case RowKind::review:
        frame->setRow(shown, MonthReviewList::reviewRow(m_model, overview->anomalies.at(shown.item), nullptr));
        break;
    case RowKind::summary: frame->setRow(shown, summarySection()); break;
    }
}

// Reads the month's title and the export's state once, while building. A change of either shows
// only when the navigator row is bound again.
QWidget *MonthOverviewView::navigator()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *previous = symbolButton(QStringLiteral("chevron.left"), QStringLiteral("上个月"), row);
    previous->setObjectName(QStringLiteral("previousMonth"));
    // m_model is a member and is destroyed before QWidget deletes the child widgets. As the
    // connection's receiver it takes the connection with it, so the lambda cannot run on a model
    // that is gone.
    connect(previous, &QAbstractButton::clicked, &m_model, [this] { m_model.shiftMonth(-1); });
    auto *title = label(m_model.monthTitle(), DS::Fonts::serif(22, QFont::DemiBold), &DS::Colors::primaryText, row);
    title->setObjectName(QStringLiteral("monthTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *next = symbolButton(QStringLiteral("chevron.right"), QStringLiteral("下个月"), row);
    next->setObjectName(QStringLiteral("nextMonth"));
    connect(next, &QAbstractButton::clicked, &m_model, [this] { m_model.shiftMonth(1); });
    auto *today = pillButton(QStringLiteral("今天"), QStringLiteral("回到本月"), row);
    today->setObjectName(QStringLiteral("currentMonth"));
    connect(today, &QAbstractButton::clicked, &m_model, &MonthOverviewModel::goToCurrentMonth);
    auto *exportButton =
        pillButton(QStringLiteral("导出本月"), QStringLiteral("导出本月为 Markdown 文件（用于 AI 复盘）"), row);
    exportButton->setObjectName(QStringLiteral("exportMonth"));
    exportButton->setSymbol(QStringLiteral("square.and.arrow.down"), 12);
    // Disabled during an export, so this button cannot start a second one; exportChanged has the
    // row built again with the new state.
    exportButton->setEnabled(m_model.canExport() && !m_model.isExporting());
    // window() is asked at the click, so the export gets the window that holds the page at that
    // moment.
    connect(exportButton, &QAbstractButton::clicked, &m_model, [this] { m_model.exportMonth(window()); });

    layout->addWidget(previous);
    // The title takes all the spare width, which pushes the arrow after it and the two pills to
    // the right edge.
    layout->addWidget(title, 1);
    layout->addWidget(next);
    layout->addWidget(today);
    layout->addWidget(exportButton);
    return row;
}

QWidget *MonthOverviewView::loadingState()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(4);
    auto *spinner = new DSSpinner(16, row);
    spinner->setObjectName(QStringLiteral("computingSpinner"));
    layout->addWidget(spinner);
    auto *text = label(QStringLiteral("正在统计…"), DS::Fonts::ui(12), &DS::Colors::tertiaryText, row);
    text->setObjectName(QStringLiteral("computing"));
    layout->addWidget(text);
    // Keeps the spinner and its text together at the left.
    layout->addStretch(1);
    return row;
}

QWidget *MonthOverviewView::emptyMonth()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emptyMonth"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 32, 0, 32);
    column->setSpacing(8);
    // A function rather than a finished colour, so that the faded accent can be mixed again when
    // the theme changes.
    QLabel *moon = symbol(
        QStringLiteral("moon.stars"), 36, [] { return DS::Colors::withOpacity(DS::Colors::accent(), 0.35); }, box);
    // The symbol is of a fixed size: the column places it in its middle, over the texts.
    column->addWidget(moon, 0, Qt::AlignHCenter);
    auto *title = label(m_model.monthTitle() + QStringLiteral(" 还没有笔记"), DS::Fonts::ui(14, QFont::DemiBold),
                        &DS::Colors::secondaryText, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = label(QStringLiteral("写下的每一条都会出现在这里，连成这个月的全貌"), DS::Fonts::ui(11),
                       &DS::Colors::tertiaryText, box);
    hint->setAlignment(Qt::AlignCenter);
    // Lets the hint break into lines in a narrow column instead of forcing the column to its full
    // length.
    hint->setWordWrap(true);
    column->addWidget(hint);
    return box;
}

// Puts a divider before each item but the first. Without audio there are four items and three
// dividers; with two audio attachments a fifth item shows 2 behind a fourth divider. The other
// totals are shown even when they are 0.
QWidget *MonthOverviewView::statsCard(const MonthOverview &overview)
{
    // The qualified name is needed: the new variable `card` already hides the function in its own
    // initializer.
    QWidget *card = OverviewWidgetKit::card(nullptr);
    card->setObjectName(QStringLiteral("statsCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    // Captures by reference, which holds because it is called only within this function.
    const auto addItem = [&](int value, const QString &unit) {
        auto *item = new QWidget(card);
        item->setObjectName(QStringLiteral("statItem"));
        auto *pair = new QHBoxLayout(item);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        // Number and unit differ in size, 22 against 11, so they are lined up by baseline and not
        // by their middles.
        pair->addWidget(
            label(QString::number(value), DS::Fonts::serif(22, QFont::DemiBold), &DS::Colors::primaryText, item), 0,
            Qt::AlignBaseline);
        pair->addWidget(label(unit, DS::Fonts::ui(11), &DS::Colors::tertiaryText, item), 0, Qt::AlignBaseline);
        row->addWidget(item);
    };
    addItem(overview.totalMemos, QStringLiteral("条"));
    row->addWidget(divider(card, true));
    addItem(overview.totalDays, QStringLiteral("天"));
    row->addWidget(divider(card, true));
    addItem(overview.totalWords, QStringLiteral("字"));
    row->addWidget(divider(card, true));
    addItem(overview.totalAttachments, QStringLiteral("附件"));
    if (overview.audioAttachments > 0) {
        row->addWidget(divider(card, true));
        addItem(overview.audioAttachments, QStringLiteral("音频"));
    }
    return card;
}

// Shows the sentence if the model has one, else the button that asks for it. Once a sentence is
// there and summaryChanged arrives, rebindRowOf() has this run again and the card takes the
// button's place.
QWidget *MonthOverviewView::summarySection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        label(QStringLiteral("AI 一句话"), DS::Fonts::ui(13, QFont::Medium), &DS::Colors::primaryText, section));
    if (const auto sentence = m_model.summary()) {
        QWidget *card = OverviewWidgetKit::card(section);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 12, 12, 12);
        auto *text = label(*sentence, DS::Fonts::reading(13), &DS::Colors::secondaryText, card);
        text->setObjectName(QStringLiteral("summarySentence"));
        text->setWordWrap(true);
        inner->addWidget(text);
        column->addWidget(card);
    } else {
        auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::accent), section);
        button->setObjectName(QStringLiteral("composeSummary"));
        button->setText(QStringLiteral("生成本月一句话"));
        button->setSymbol(QStringLiteral("sparkles"), 12);
        button->setFont(DS::Fonts::ui(12, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QAbstractButton::clicked, &m_model, &MonthOverviewModel::composeSummary);
        // With an alignment the button keeps its own width instead of filling the column.
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return section;
}

// Runs on every exportChanged, also on those without a failure, and then does nothing. While an
// alert is open no second one is put over it.
void MonthOverviewView::showExportError()
{
    const auto failure = m_model.exportError();
    if (!failure || m_exportAlert)
        return;
    m_exportAlert = new DSAlert(QStringLiteral("导出失败"), *failure, this);
    m_exportAlert->setObjectName(QStringLiteral("exportFailure"));
    // The file is written after the save dialog closed; its failure comes later.
    m_exportAlert->setOpensByItself(true);
    m_exportAlert->addChoice(QStringLiteral("好"), QMessageBox::AcceptRole);
    // Deletion empties the QPointer, which lets the check above pass for the next failure; a plain
    // pointer would be left dangling there.
    m_exportAlert->setAttribute(Qt::WA_DeleteOnClose);
    // However the alert is closed, the failure is done with.
    connect(m_exportAlert, &QDialog::finished, &m_model, &MonthOverviewModel::clearExportError);
    m_exportAlert->open();
}
