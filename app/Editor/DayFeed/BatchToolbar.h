#pragma once

#include <QWidget>

class DSButton;
class DayFeedController;
class PlainLabel;

// The bar floating over the bottom of the feed in batch selection: the count, select all,
// export, delete and cancel. Export and delete act only on displayed memos and are off
// while none is picked; export is absent when the feed cannot write pages.
class BatchToolbar : public QWidget {
    Q_OBJECT
public:
    explicit BatchToolbar(DayFeedController &controller, QWidget *parent = nullptr);

    void refresh();

    QString countText() const;
    DSButton *selectAllButton() const { return m_selectAll; }
    DSButton *exportButton() const { return m_export; }
    DSButton *deleteButton() const { return m_delete; }
    DSButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void exportRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DayFeedController &m_controller;
    PlainLabel *m_count;
    DSButton *m_selectAll;
    DSButton *m_export;
    DSButton *m_delete;
    DSButton *m_cancel;
};
