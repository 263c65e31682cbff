#include "Browser/MonthOverview/MonthReviewList.h"

#include "Browser/MonthOverview/MonthOverviewModel.h"
#include "Browser/MonthOverview/OverviewWidgetKit.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSUnfoldBox.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

using namespace OverviewWidgetKit;

MonthReviewList::MonthReviewList(MonthOverviewModel &model, const QList<OverviewAnomaly> &anomalies, bool wasShown,
                                 QWidget *parent)
    : QWidget(parent), m_model(model)
{
    QVBoxLayout *column = stack(this, 4);
    column->addWidget(header(anomalies.size()));
    const bool shown = m_model.showAnomalies();
    // The rows exist only while the list is open, or folding shut.
    if (!shown && !wasShown)
        return;
    auto *fold = new DSUnfoldBox(body(anomalies), this);
    fold->setOpenAtOnce(wasShown);
    if (shown != wasShown)
        m_changing = fold;
    connect(fold, &DSUnfoldBox::folded, fold, &QObject::deleteLater);
    column->addWidget(fold);
}

void MonthReviewList::unfold()
{
    if (m_changing)
        m_changing->setOpen(!m_changing->isOpen(), DS::Anims::expand());
    m_changing = nullptr;
}

QWidget *MonthReviewList::body(const QList<OverviewAnomaly> &anomalies)
{
    if (anomalies.isEmpty()) {
        auto *none =
            label(QStringLiteral("没有发现异常或重复。"), DS::Fonts::ui(12), DS::Colors::tertiaryText(), nullptr);
        none->setContentsMargins(16, 0, 0, 0);
        return none;
    }
    QWidget *rows = card(nullptr);
    QVBoxLayout *list = stack(rows, 0);
    for (const OverviewAnomaly &anomaly : anomalies)
        list->addWidget(reviewRow(anomaly, rows));
    return rows;
}

QWidget *MonthReviewList::header(qsizetype found)
{
    QAbstractButton *button = rowButton(this);
    button->setObjectName(QStringLiteral("anomaliesHeader"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    row->addWidget(symbol(m_model.showAnomalies() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                          10, DS::Colors::primaryText(), button));
    row->addWidget(
        label(QStringLiteral("值得复查"), DS::Fonts::ui(13, QFont::Medium), DS::Colors::primaryText(), button));
    QLabel *badge =
        pill(QString::number(found), DS::Fonts::mono(11), found ? DS::Colors::accent() : DS::Colors::tertiaryText(),
             found ? DS::Colors::withOpacity(DS::Colors::accent(), 0.1) : DS::Colors::elevatedBackground(),
             QMargins(6, 2, 6, 2), button);
    badge->setObjectName(QStringLiteral("anomalyCount"));
    row->addWidget(badge);
    row->addStretch(1);
    button->setMinimumHeight(row->sizeHint().height());
    connect(button, &QAbstractButton::clicked, &m_model, &MonthOverviewModel::toggleAnomalies);
    return button;
}

QWidget *MonthReviewList::reviewRow(const OverviewAnomaly &anomaly, QWidget *parent)
{
    QAbstractButton *item = rowButton(parent);
    item->setObjectName(QStringLiteral("anomaly:%1").arg(anomaly.seqNumber));
    item->setEnabled(anomaly.date.has_value());
    auto *line = new QHBoxLayout(item);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(8);
    QLabel *time = label(anomaly.time, DS::Fonts::mono(10), DS::Colors::tertiaryText(), item);
    time->setFixedWidth(38);
    line->addWidget(time);
    line->addWidget(pill(anomaly.label, DS::Fonts::ui(10, QFont::Medium), DS::Colors::accent(),
                         DS::Colors::withOpacity(DS::Colors::accent(), 0.1), QMargins(5, 1, 5, 1), item));
    QLabel *preview = label(anomaly.preview, DS::Fonts::ui(12), DS::Colors::secondaryText(), item);
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(preview, 1);
    if (anomaly.date) {
        line->addWidget(symbol(QStringLiteral("arrow.up.forward"), 9, DS::Colors::tertiaryText(), item));
        connect(item, &QAbstractButton::clicked, &m_model,
                [this, date = *anomaly.date, seqNumber = anomaly.seqNumber] { m_model.selectMemo(date, seqNumber); });
    }
    item->setMinimumHeight(line->sizeHint().height());
    return item;
}
