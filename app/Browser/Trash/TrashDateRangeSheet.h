#pragma once

#include <QColor>
#include <QDialog>

class QPushButton;
class QDateEdit;
class QLabel;
class TrashBrowserModel;

// "按日期范围删除": two unbounded day pickers, the number of trash entries whose day lies
// in the range (the whole trash, whatever the search), "取消" and "删除". "删除" hands the
// entries to the screen's deletion confirmation and closes the sheet; the range stays.
class TrashDateRangeSheet : public QDialog {
    Q_OBJECT
public:
    explicit TrashDateRangeSheet(TrashBrowserModel &browser, QWidget *parent = nullptr);

    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void rangeEdited();
    void refresh();
    // The error colour while the range holds entries, grey while it holds none.
    QColor countColor() const;

    TrashBrowserModel &m_browser;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QLabel *m_count;
    QPushButton *m_cancel;
    QPushButton *m_delete;
};
