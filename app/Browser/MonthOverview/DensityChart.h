#pragma once

#include <QList>
#include <QMap>
#include <QRectF>
#include <QWidget>

// A month's memos per day as bars: one per day, as tall as its share of the busiest day,
// the busiest days in full accent, with the day numbers 1, 8, 15, 22 and 29 underneath.
class DensityChart : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal barAreaHeight = 120;
    static constexpr qreal barSpacing = 3;
    static constexpr qreal minBarHeight = 2;

    struct Bar {
        int day = 0;
        int count = 0;
        QRectF rect;
        bool isPeak = false;
        // Of tertiaryText for a day without memos, of accent otherwise.
        qreal opacity = 0;
        qreal cornerRadius = 1;
        QString tooltip;
    };

    // Bars for days 1 … dayCount in `area`; a count keyed outside them draws nothing but
    // still sets the scale.
    static QList<Bar> bars(int dayCount, const QMap<int, int> &dailyCounts, const QRectF &area);
    static bool labelsDay(int day) { return (day - 1) % 7 == 0; }

    explicit DensityChart(QWidget *parent = nullptr);
    void setCounts(int dayCount, const QMap<int, int> &dailyCounts);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF barArea() const;

    int m_dayCount = 30;
    QMap<int, int> m_dailyCounts;
};
