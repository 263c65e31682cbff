#pragma once

#include "Editor/Card/MemoCardWidget.h"

#include <QString>
#include <QWidget>

class DayFeedController;
class DayHeaderView;
class SelectionMark;

// One memo of the feed: the day header when the row starts a day, the card, and while
// batch selection is on a layer over the card that takes every click and shows the mark.
class MemoRowView : public QWidget {
    Q_OBJECT
public:
    MemoRowView(DayFeedController &controller, MemoCardFactory cardFactory, QWidget *parent = nullptr);

    void bind(int row);
    // Batch selection or its keys changed.
    void refreshSelection();
    // Browse or batch state changed.
    void refreshHeaderControls();

    const QString &rowKey() const { return m_rowKey; }
    DayHeaderView *header() const { return m_header; }
    MemoCardWidget *card() const { return m_card; }
    // The layer over the card; shown only in batch selection.
    QWidget *selectionLayer() const;
    bool showsSelectedMark() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DayFeedController &m_controller;
    MemoCardFactory m_cardFactory;
    DayHeaderView *m_header;
    MemoCardWidget *m_card = nullptr;
    SelectionMark *m_mark;
    QString m_rowKey;
    qint64 m_rowIdentity = -1;
};
