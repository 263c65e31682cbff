#pragma once

#include "Browser/MonthOverview/MonthOverviewRows.h"

#include <QWidget>

class QVBoxLayout;

// One row of the month screen as its list shows it: the row's content, and around it the
// row's piece of a card (rounded at the card's top and bottom), the divider and the room
// below it. Bound to a row, it takes new content; its height follows the content's.
class MonthOverviewRowFrame : public QWidget {
    Q_OBJECT
public:
    explicit MonthOverviewRowFrame(QWidget *parent = nullptr);

    // Replaces the content (the old one goes) and the frame's look.
    void setRow(const MonthOverviewRows::Row &row, QWidget *content, Qt::Alignment alignment = {});
    QWidget *content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MonthOverviewRows::Row m_row;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
