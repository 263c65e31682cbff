/*
 * Builds the rows of the thread list, each from one thread or memo, and sends their clicks to the
 * model. The rows are separate widgets with no common grid, so fixed widths and matching margins
 * make their columns line up. A click changes the model, not the row: a thread's row shows its new
 * fold state once it is built again.
 */
#include "Browser/MonthOverview/MonthThreadList.h"

#include "Browser/MonthOverview/MonthOverviewModel.h"
#include "Browser/MonthOverview/OverviewWidgetKit.h"
#include "DesignSystem/DS.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

using namespace OverviewWidgetKit;

namespace MonthThreadList {

QWidget *title(QWidget *parent)
{
    // The 2 is only shown here; nothing in this function applies it as a limit.
    return sectionTitle(QStringLiteral("平行脉络"), QStringLiteral("覆盖 ≥ %1 天的标签，点击展开看每一条").arg(2),
                        parent);
}

QWidget *noThreads(QWidget *parent)
{
    auto *none =
        label(QStringLiteral("这个月没有形成连续的脉络"), DS::Fonts::ui(12), &DS::Colors::tertiaryText, parent);
    none->setContentsMargins(0, 4, 0, 4);
    return none;
}

// Example: a thread with memos on 5 days, 8 in all, from the 3rd to the 17th reads "5 天", "8 条",
// "第 3–17 天". The span tells nothing about the days between that have no memo.
QAbstractButton *threadRow(MonthOverviewModel &model, const TagThread &thread, QWidget *parent)
{
    // Compares the tag, not the displayed name, and the click hands the model that same tag.
    const bool expanded = model.expandedThread() == thread.tag;
    QAbstractButton *header = rowButton(parent);
    header->setObjectName(QStringLiteral("threadRow:") + thread.tag);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    QLabel *chevron = symbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                             &DS::Colors::tertiaryText, header);
    chevron->setFixedWidth(12);
    row->addWidget(chevron);
    QLabel *name = label(thread.displayName, DS::Fonts::ui(13, QFont::Medium), &DS::Colors::primaryText, header);
    // Names up to this width leave the day and memo counts in one column across the rows; a longer
    // name shifts them in its own row.
    name->setMinimumWidth(90);
    row->addWidget(name);
    QLabel *days =
        label(QStringLiteral("%1 天").arg(thread.dayCount()), DS::Fonts::mono(11), &DS::Colors::accent, header);
    days->setFixedWidth(46);
    row->addWidget(days);
    QLabel *count =
        label(QStringLiteral("%1 条").arg(thread.count), DS::Fonts::mono(11), &DS::Colors::secondaryText, header);
    count->setFixedWidth(46);
    row->addWidget(count);
    row->addStretch(1);
    row->addWidget(label(QStringLiteral("第 %1–%2 天").arg(thread.firstDay).arg(thread.lastDay), DS::Fonts::mono(11),
                         &DS::Colors::tertiaryText, header));
    header->setMinimumHeight(row->sizeHint().height());
    // Copies the tag, so the click does not depend on the thread still being there.
    QObject::connect(header, &QAbstractButton::clicked, &model,
                     [&model, tag = thread.tag] { model.toggleThread(tag); });
    return header;
}

QAbstractButton *entryRow(MonthOverviewModel &model, const ThreadEntry &entry, QWidget *parent)
{
    QAbstractButton *memo = rowButton(parent);
    memo->setObjectName(QStringLiteral("threadEntry:") + entry.id);
    auto *line = new QHBoxLayout(memo);
    // The 36 at the left are a thread row's margin of 12, its chevron of 12 and its spacing of 12,
    // so a memo begins under its thread's name.
    line->setContentsMargins(36, 5, 12, 5);
    line->setSpacing(8);
    QLabel *day = label(QString::number(entry.day), DS::Fonts::mono(10), &DS::Colors::tertiaryText, memo);
    day->setFixedWidth(20);
    // Right aligned, so that the 3rd and the 17th line up at their last digit.
    day->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(day);
    QLabel *time = label(entry.time, DS::Fonts::mono(10), &DS::Colors::tertiaryText, memo);
    time->setFixedWidth(36);
    line->addWidget(time);
    QLabel *preview = label(entry.preview, DS::Fonts::ui(12), &DS::Colors::secondaryText, memo);
    // A long preview is cut at the row's edge and does not widen the row.
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(preview, 1);
    memo->setMinimumHeight(line->sizeHint().height());
    QObject::connect(memo, &QAbstractButton::clicked, &model,
                     [&model, date = entry.date, seqNumber = entry.seqNumber] { model.selectMemo(date, seqNumber); });
    return memo;
}

} // namespace MonthThreadList
