/*
 * Builds the rows of the review list, each from the values handed in, and sends their clicks to
 * the model. The header's fold state is read while it is built, so its chevron turns only when the
 * row is made again after the model has changed. A memo's row keeps copies of what its click needs
 * and does not lean on the anomaly it was built from.
 */
#include "Browser/MonthOverview/MonthReviewList.h"

#include "Browser/MonthOverview/MonthOverviewModel.h"
#include "Browser/MonthOverview/OverviewWidgetKit.h"
#include "DesignSystem/DS.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

using namespace OverviewWidgetKit;

namespace MonthReviewList {

QAbstractButton *header(MonthOverviewModel &model, qsizetype found, QWidget *parent)
{
    QAbstractButton *button = rowButton(parent);
    button->setObjectName(QStringLiteral("anomaliesHeader"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    row->addWidget(symbol(model.showAnomalies() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                          &DS::Colors::primaryText, button));
    row->addWidget(
        label(QStringLiteral("值得复查"), DS::Fonts::ui(13, QFont::Medium), &DS::Colors::primaryText, button));
    // Captures the number by value: the pill calls this at each paint, long after header() has
    // returned.
    const auto fill = [found] {
        return found ? DS::Colors::withOpacity(DS::Colors::accent(), 0.1) : DS::Colors::elevatedBackground();
    };
    QLabel *badge = pill(QString::number(found), DS::Fonts::mono(11),
                         found ? &DS::Colors::accent : &DS::Colors::tertiaryText, fill, QMargins(6, 2, 6, 2), button);
    badge->setObjectName(QStringLiteral("anomalyCount"));
    row->addWidget(badge);
    row->addStretch(1);
    // Must follow the last addWidget(), since the layout's hint counts only what is already in it.
    button->setMinimumHeight(row->sizeHint().height());
    QObject::connect(button, &QAbstractButton::clicked, &model, &MonthOverviewModel::toggleAnomalies);
    return button;
}

QWidget *noReviews(QWidget *parent)
{
    auto *none = label(QStringLiteral("没有发现异常或重复。"), DS::Fonts::ui(12), &DS::Colors::tertiaryText, parent);
    none->setContentsMargins(16, 0, 0, 0);
    return none;
}

QAbstractButton *reviewRow(MonthOverviewModel &model, const OverviewAnomaly &anomaly, QWidget *parent)
{
    QAbstractButton *item = rowButton(parent);
    item->setObjectName(QStringLiteral("anomaly:%1").arg(anomaly.seqNumber));
    // Without a filing day there is nothing to open: the row is disabled and gets neither arrow
    // nor click handler.
    item->setEnabled(anomaly.date.has_value());
    auto *line = new QHBoxLayout(item);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(8);
    QLabel *time = label(anomaly.time, DS::Fonts::mono(10), &DS::Colors::tertiaryText, item);
    time->setFixedWidth(38);
    line->addWidget(time);
    line->addWidget(pill(
        anomaly.label, DS::Fonts::ui(10, QFont::Medium), &DS::Colors::accent,
        [] { return DS::Colors::withOpacity(DS::Colors::accent(), 0.1); }, QMargins(5, 1, 5, 1), item));
    QLabel *preview = label(anomaly.preview, DS::Fonts::ui(12), &DS::Colors::secondaryText, item);
    // The preview's own length is ignored, so a long one is cut at the row's edge and does not
    // widen the row.
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(preview, 1);
    if (anomaly.date) {
        line->addWidget(symbol(QStringLiteral("arrow.up.forward"), 9, &DS::Colors::tertiaryText, item));
        // Date and number are copied because the row may outlive `anomaly`, which belongs to the
        // overview.
        QObject::connect(
            item, &QAbstractButton::clicked, &model,
            [&model, date = *anomaly.date, seqNumber = anomaly.seqNumber] { model.selectMemo(date, seqNumber); });
    }
    item->setMinimumHeight(line->sizeHint().height());
    return item;
}

} // namespace MonthReviewList
