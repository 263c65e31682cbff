#include "Browser/MonthOverview/MonthOverviewView.h"

#include "Browser/MonthOverview/DensityChart.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>

namespace {

// The accent capsule of the navigator's "今天" and "导出本月".
class PillButtonStyle : public DSButtonStyle {
public:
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

// A rounded card behind its rows.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.5));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// A whole row that is one button; its labels let clicks through.
class RowButton : public QPushButton {
public:
    explicit RowButton(QWidget *parent) : QPushButton(parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    }
};

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget *divider(QWidget *parent, bool vertical)
{
    auto *line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DS::Colors::separator());
    line->setPalette(palette);
    if (vertical)
        line->setFixedSize(1, 22);
    else
        line->setFixedHeight(1);
    return line;
}

DSButton *symbolButton(const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::secondaryText), parent);
    button->setSymbol(symbol, 13);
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

QWidget *sectionTitle(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(label(title, DS::Fonts::ui(13, QFont::DemiBold), DS::Colors::primaryText(), box));
    if (!subtitle.isEmpty())
        column->addWidget(label(subtitle, DS::Fonts::ui(10), DS::Colors::tertiaryText(), box));
    return box;
}

} // namespace

MonthOverviewView::MonthOverviewView(MonthOverviewModel::Services services, QWidget *parent)
    : QWidget(parent), m_model(std::move(services)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("monthOverview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_scroll->palette();
    palette.setColor(QPalette::Window, DS::Colors::appBackground());
    m_scroll->setPalette(palette);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(palette);

    connect(&m_model, &MonthOverviewModel::changed, this, &MonthOverviewView::rebuild);
    rebuild();
}

void MonthOverviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window keeps this page alive between visits; every visit starts at this month
    // (a window coming back from the task bar is no new visit).
    if (!event->spontaneous())
        m_model.showCurrentMonth();
}

void MonthOverviewView::rebuild()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("monthOverviewContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(navigator());

    const auto &overview = m_model.overview();
    if (!overview) {
        column->addWidget(loadingState());
    } else if (overview->totalMemos == 0) {
        column->addWidget(emptyMonth());
    } else {
        column->addWidget(statsCard(*overview), 0, Qt::AlignLeft);
        auto *chart = new DensityChart(content);
        chart->setObjectName(QStringLiteral("densityChart"));
        chart->setCounts(m_model.daysInMonth(), overview->dailyCounts);
        column->addWidget(chart);
        column->addWidget(threadsSection(*overview));
        column->addWidget(anomaliesSection(*overview));
        column->addWidget(summarySection());
    }
    column->addStretch(1);
    // The old rows may be the sender of the change that got here.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    content->adjustSize();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    showExportError();
}

QWidget *MonthOverviewView::navigator()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *previous = symbolButton(QStringLiteral("chevron.left"), QStringLiteral("上个月"), row);
    previous->setObjectName(QStringLiteral("previousMonth"));
    connect(previous, &QAbstractButton::clicked, &m_model, [this] { m_model.shiftMonth(-1); });
    auto *title = label(m_model.monthTitle(), DS::Fonts::serif(22, QFont::DemiBold), DS::Colors::primaryText(), row);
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
    exportButton->setEnabled(m_model.canExport() && !m_model.isExporting());
    connect(exportButton, &QAbstractButton::clicked, &m_model, [this] { m_model.exportMonth(window()); });

    layout->addWidget(previous);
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
    auto *text = label(QStringLiteral("正在统计…"), DS::Fonts::ui(12), DS::Colors::tertiaryText(), row);
    text->setObjectName(QStringLiteral("computing"));
    layout->addWidget(text);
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
    auto *moon = new QLabel(box);
    moon->setPixmap(DS::Icons::tinted(QStringLiteral("moon.stars"), QSize(36, 36),
                                      DS::Colors::withOpacity(DS::Colors::accent(), 0.35), devicePixelRatioF()));
    moon->setAlignment(Qt::AlignCenter);
    column->addWidget(moon);
    auto *title = label(m_model.monthTitle() + QStringLiteral(" 还没有笔记"), DS::Fonts::ui(14, QFont::DemiBold),
                        DS::Colors::secondaryText(), box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = label(QStringLiteral("写下的每一条都会出现在这里，连成这个月的全貌"), DS::Fonts::ui(11),
                       DS::Colors::tertiaryText(), box);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return box;
}

QWidget *MonthOverviewView::statsCard(const MonthOverview &overview)
{
    auto *card = new CardFrame;
    card->setObjectName(QStringLiteral("statsCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    const auto addItem = [&](int value, const QString &unit) {
        auto *item = new QWidget(card);
        item->setObjectName(QStringLiteral("statItem"));
        auto *pair = new QHBoxLayout(item);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        pair->addWidget(label(QString::number(value), DS::Fonts::serif(22, QFont::DemiBold),
                              DS::Colors::primaryText(), item),
                        0, Qt::AlignBaseline);
        pair->addWidget(label(unit, DS::Fonts::ui(11), DS::Colors::tertiaryText(), item), 0, Qt::AlignBaseline);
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

QWidget *MonthOverviewView::threadsSection(const MonthOverview &overview)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionTitle(QStringLiteral("平行脉络"),
                                   QStringLiteral("覆盖 ≥ %1 天的标签，点击展开看每一条").arg(2), section));
    if (overview.threads.isEmpty()) {
        auto *none =
            label(QStringLiteral("这个月没有形成连续的脉络"), DS::Fonts::ui(12), DS::Colors::tertiaryText(), section);
        none->setContentsMargins(0, 4, 0, 4);
        column->addWidget(none);
        return section;
    }
    auto *card = new CardFrame(section);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const qsizetype shown = std::min<qsizetype>(overview.threads.size(), maxThreadRows);
    for (qsizetype i = 0; i < shown; ++i)
        rows->addWidget(threadRow(overview.threads.at(i), i == shown - 1));
    column->addWidget(card);
    return section;
}

QWidget *MonthOverviewView::threadRow(const TagThread &thread, bool isLast)
{
    const bool expanded = m_model.expandedThread() == thread.tag;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new RowButton(box);
    header->setObjectName(QStringLiteral("threadRow:") + thread.tag);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto *chevron = new QLabel(header);
    chevron->setPixmap(DS::Icons::tinted(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                         QSize(10, 10), DS::Colors::tertiaryText(), devicePixelRatioF()));
    chevron->setFixedWidth(12);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    auto *name = label(thread.displayName, DS::Fonts::ui(13, QFont::Medium), DS::Colors::primaryText(), header);
    name->setMinimumWidth(90);
    row->addWidget(name);
    auto *days = label(QStringLiteral("%1 天").arg(thread.dayCount()), DS::Fonts::mono(11), DS::Colors::accent(), header);
    days->setFixedWidth(46);
    row->addWidget(days);
    auto *count = label(QStringLiteral("%1 条").arg(thread.count), DS::Fonts::mono(11), DS::Colors::secondaryText(), header);
    count->setFixedWidth(46);
    row->addWidget(count);
    row->addStretch(1);
    row->addWidget(label(QStringLiteral("第 %1–%2 天").arg(thread.firstDay).arg(thread.lastDay), DS::Fonts::mono(11),
                         DS::Colors::tertiaryText(), header));
    header->setMinimumHeight(row->sizeHint().height());
    const QString tag = thread.tag;
    connect(header, &QAbstractButton::clicked, &m_model, [this, tag] { m_model.toggleThread(tag); });
    column->addWidget(header);

    if (expanded) {
        auto *entries = new QWidget(box);
        entries->setObjectName(QStringLiteral("threadEntries"));
        auto *list = new QVBoxLayout(entries);
        list->setContentsMargins(0, 0, 0, 8);
        list->setSpacing(0);
        for (const ThreadEntry &entry : thread.entries) {
            auto *memo = new RowButton(entries);
            memo->setObjectName(QStringLiteral("threadEntry:") + entry.id);
            auto *line = new QHBoxLayout(memo);
            line->setContentsMargins(36, 5, 12, 5);
            line->setSpacing(8);
            auto *day = label(QString::number(entry.day), DS::Fonts::mono(10), DS::Colors::tertiaryText(), memo);
            day->setFixedWidth(20);
            day->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(day);
            auto *time = label(entry.time, DS::Fonts::mono(10), DS::Colors::tertiaryText(), memo);
            time->setFixedWidth(36);
            line->addWidget(time);
            auto *preview = label(entry.preview, DS::Fonts::ui(12), DS::Colors::secondaryText(), memo);
            preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(preview, 1);
            memo->setMinimumHeight(line->sizeHint().height());
            const QDate date = entry.date;
            const int seqNumber = entry.seqNumber;
            connect(memo, &QAbstractButton::clicked, &m_model,
                    [this, date, seqNumber] { m_model.selectMemo(date, seqNumber); });
            list->addWidget(memo);
        }
        column->addWidget(entries);
    }
    if (!isLast)
        column->addWidget(divider(box, false));
    return box;
}

QWidget *MonthOverviewView::anomaliesSection(const MonthOverview &overview)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *header = new RowButton(section);
    header->setObjectName(QStringLiteral("anomaliesHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    auto *chevron = new QLabel(header);
    chevron->setPixmap(DS::Icons::tinted(m_model.showAnomalies() ? QStringLiteral("chevron.down")
                                                                  : QStringLiteral("chevron.right"),
                                         QSize(10, 10), DS::Colors::primaryText(), devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    row->addWidget(label(QStringLiteral("值得复查"), DS::Fonts::ui(13, QFont::Medium), DS::Colors::primaryText(), header));
    const qsizetype found = overview.anomalies.size();
    auto *badge = label(QString::number(found), DS::Fonts::mono(11),
                        found ? DS::Colors::accent() : DS::Colors::tertiaryText(), header);
    badge->setObjectName(QStringLiteral("anomalyCount"));
    badge->setContentsMargins(6, 2, 6, 2);
    const QColor pill = found ? DS::Colors::withOpacity(DS::Colors::accent(), 0.1) : DS::Colors::elevatedBackground();
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(pill.name(QColor::HexArgb)));
    row->addWidget(badge);
    row->addStretch(1);
    header->setMinimumHeight(row->sizeHint().height());
    connect(header, &QAbstractButton::clicked, &m_model, &MonthOverviewModel::toggleAnomalies);
    column->addWidget(header);

    if (!m_model.showAnomalies())
        return section;
    if (overview.anomalies.isEmpty()) {
        auto *none =
            label(QStringLiteral("没有发现异常或重复。"), DS::Fonts::ui(12), DS::Colors::tertiaryText(), section);
        none->setContentsMargins(16, 0, 0, 0);
        column->addWidget(none);
        return section;
    }
    auto *card = new CardFrame(section);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const OverviewAnomaly &anomaly : overview.anomalies) {
        auto *item = new RowButton(card);
        item->setObjectName(QStringLiteral("anomaly:%1").arg(anomaly.seqNumber));
        item->setEnabled(anomaly.date.has_value());
        auto *line = new QHBoxLayout(item);
        line->setContentsMargins(12, 6, 12, 6);
        line->setSpacing(8);
        auto *time = label(anomaly.time, DS::Fonts::mono(10), DS::Colors::tertiaryText(), item);
        time->setFixedWidth(38);
        line->addWidget(time);
        auto *kind = label(anomaly.label, DS::Fonts::ui(10, QFont::Medium), DS::Colors::accent(), item);
        kind->setContentsMargins(5, 1, 5, 1);
        kind->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;")
                                .arg(DS::Colors::withOpacity(DS::Colors::accent(), 0.1).name(QColor::HexArgb)));
        line->addWidget(kind);
        auto *preview = label(anomaly.preview, DS::Fonts::ui(12), DS::Colors::secondaryText(), item);
        preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(preview, 1);
        if (anomaly.date) {
            auto *arrow = new QLabel(item);
            arrow->setPixmap(DS::Icons::tinted(QStringLiteral("arrow.up.forward"), QSize(9, 9),
                                               DS::Colors::tertiaryText(), devicePixelRatioF()));
            arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(arrow);
            const QDate date = *anomaly.date;
            const int seqNumber = anomaly.seqNumber;
            connect(item, &QAbstractButton::clicked, &m_model,
                    [this, date, seqNumber] { m_model.selectMemo(date, seqNumber); });
        }
        item->setMinimumHeight(line->sizeHint().height());
        rows->addWidget(item);
    }
    column->addWidget(card);
    return section;
}

QWidget *MonthOverviewView::summarySection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(QStringLiteral("AI 一句话"), DS::Fonts::ui(13, QFont::Medium), DS::Colors::primaryText(), section));
    if (const auto sentence = m_model.summary()) {
        auto *card = new CardFrame(section);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 12, 12, 12);
        auto *text = label(*sentence, DS::Fonts::reading(13), DS::Colors::secondaryText(), card);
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
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return section;
}

void MonthOverviewView::showExportError()
{
    const auto failure = m_model.exportError();
    if (!failure || m_exportAlert)
        return;
    m_exportAlert = new QMessageBox(QMessageBox::Warning, QStringLiteral("导出失败"), *failure, QMessageBox::NoButton, this);
    m_exportAlert->setObjectName(QStringLiteral("exportFailure"));
    m_exportAlert->setTextFormat(Qt::PlainText);
    m_exportAlert->addButton(QStringLiteral("好"), QMessageBox::AcceptRole);
    m_exportAlert->setAttribute(Qt::WA_DeleteOnClose);
    // However the alert is closed, the failure is done with.
    connect(m_exportAlert, &QDialog::finished, &m_model, &MonthOverviewModel::clearExportError);
    m_exportAlert->open();
}
