#pragma once

#include "Core/Feishu/FeishuLogViewModel.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class DSButton;
class FeishuLogRow;
class FeishuLogStore;
class QLabel;

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The bot's message log page of the main window: a header with the count and "清空", then
// the rows newest first (at most 200, rebuilt on every reload) or the empty state. It
// reloads when it comes on screen and whenever a message is logged.
class FeishuLogView : public QWidget {
    Q_OBJECT
public:
    // `executor` reads the log; none is the process's worker pool.
    FeishuLogView(FeishuLogStore &store, FeishuLogViewModel::Clock clock, QWidget *parent = nullptr,
                  WorkExecutor *executor = nullptr);

    FeishuLogViewModel &model() { return m_model; }
    QLabel *countLabel() const { return m_count; }
    DSButton *clearButton() const { return m_clear; }
    QWidget *emptyState() const { return m_empty; }
    QScrollArea *list() const { return m_list; }
    const QList<FeishuLogRow *> &rows() const { return m_rows; }
    // The open clear confirmation, or null.
    QMessageBox *confirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildEmptyState();
    void refresh();
    void askClear();

    FeishuLogViewModel m_model;
    QLabel *m_count = nullptr;
    DSButton *m_clear = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_list = nullptr;
    QList<FeishuLogRow *> m_rows;
    QPointer<QMessageBox> m_confirmation;
};
