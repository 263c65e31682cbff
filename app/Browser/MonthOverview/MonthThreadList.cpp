#include "Browser/MonthOverview/MonthThreadList.h"

#include "Browser/MonthOverview/MonthOverviewModel.h"
#include "Browser/MonthOverview/OverviewWidgetKit.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSUnfoldBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

using namespace OverviewWidgetKit;

MonthThreadList::MonthThreadList(MonthOverviewModel &model, const QList<TagThread> &threads,
                                 const std::optional<QString> &wasExpanded, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    QVBoxLayout *column = stack(this, 8);
    column->addWidget(
        sectionTitle(QStringLiteral("平行脉络"), QStringLiteral("覆盖 ≥ %1 天的标签，点击展开看每一条").arg(2), this));
    if (threads.isEmpty()) {
        auto *none =
            label(QStringLiteral("这个月没有形成连续的脉络"), DS::Fonts::ui(12), DS::Colors::tertiaryText(), this);
        none->setContentsMargins(0, 4, 0, 4);
        column->addWidget(none);
        return;
    }
    QWidget *rows = card(this);
    QVBoxLayout *list = stack(rows, 0);
    const qsizetype shown = std::min<qsizetype>(threads.size(), maxRows);
    for (qsizetype i = 0; i < shown; ++i) {
        QWidget *row = threadRow(threads.at(i), i == shown - 1, wasExpanded == threads.at(i).tag);
        row->setParent(rows);
        list->addWidget(row);
    }
    column->addWidget(rows);
}

void MonthThreadList::unfold()
{
    for (DSUnfoldBox *box : std::as_const(m_changing))
        box->setOpen(!box->isOpen(), DS::Anims::expand());
    m_changing.clear();
}

QWidget *MonthThreadList::threadRow(const TagThread &thread, bool isLast, bool wasExpanded)
{
    const bool expanded = m_model.expandedThread() == thread.tag;
    auto *box = new QWidget;
    QVBoxLayout *column = stack(box, 0);

    QAbstractButton *header = rowButton(box);
    header->setObjectName(QStringLiteral("threadRow:") + thread.tag);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    QLabel *chevron = symbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                             DS::Colors::tertiaryText(), header);
    chevron->setFixedWidth(12);
    row->addWidget(chevron);
    QLabel *name = label(thread.displayName, DS::Fonts::ui(13, QFont::Medium), DS::Colors::primaryText(), header);
    name->setMinimumWidth(90);
    row->addWidget(name);
    QLabel *days =
        label(QStringLiteral("%1 天").arg(thread.dayCount()), DS::Fonts::mono(11), DS::Colors::accent(), header);
    days->setFixedWidth(46);
    row->addWidget(days);
    QLabel *count =
        label(QStringLiteral("%1 条").arg(thread.count), DS::Fonts::mono(11), DS::Colors::secondaryText(), header);
    count->setFixedWidth(46);
    row->addWidget(count);
    row->addStretch(1);
    row->addWidget(label(QStringLiteral("第 %1–%2 天").arg(thread.firstDay).arg(thread.lastDay), DS::Fonts::mono(11),
                         DS::Colors::tertiaryText(), header));
    header->setMinimumHeight(row->sizeHint().height());
    connect(header, &QAbstractButton::clicked, &m_model, [this, tag = thread.tag] { m_model.toggleThread(tag); });
    column->addWidget(header);

    // A thread's memo rows exist only while it is open, or folding shut.
    if (expanded || wasExpanded) {
        auto *fold = new DSUnfoldBox(entryRows(thread), box);
        fold->setOpenAtOnce(wasExpanded);
        if (expanded != wasExpanded)
            m_changing.append(fold);
        connect(fold, &DSUnfoldBox::folded, fold, &QObject::deleteLater);
        column->addWidget(fold);
    }
    if (!isLast)
        column->addWidget(divider(box, false));
    return box;
}

QWidget *MonthThreadList::entryRows(const TagThread &thread)
{
    auto *entries = new QWidget;
    entries->setObjectName(QStringLiteral("threadEntries"));
    auto *list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 8);
    list->setSpacing(0);
    for (const ThreadEntry &entry : thread.entries) {
        QAbstractButton *memo = rowButton(entries);
        memo->setObjectName(QStringLiteral("threadEntry:") + entry.id);
        auto *line = new QHBoxLayout(memo);
        line->setContentsMargins(36, 5, 12, 5);
        line->setSpacing(8);
        QLabel *day = label(QString::number(entry.day), DS::Fonts::mono(10), DS::Colors::tertiaryText(), memo);
        day->setFixedWidth(20);
        day->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(day);
        QLabel *time = label(entry.time, DS::Fonts::mono(10), DS::Colors::tertiaryText(), memo);
        time->setFixedWidth(36);
        line->addWidget(time);
        QLabel *preview = label(entry.preview, DS::Fonts::ui(12), DS::Colors::secondaryText(), memo);
        preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(preview, 1);
        memo->setMinimumHeight(line->sizeHint().height());
        connect(memo, &QAbstractButton::clicked, &m_model,
                [this, date = entry.date, seqNumber = entry.seqNumber] { m_model.selectMemo(date, seqNumber); });
        list->addWidget(memo);
    }
    return entries;
}
