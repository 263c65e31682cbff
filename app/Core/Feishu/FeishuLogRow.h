#pragma once

#include "Core/Feishu/FeishuLogEntry.h"

#include <QWidget>

class QLabel;

// One logged message: the direction arrow, who sent it ("我" or "机器人"), its time and its
// text shown literally, wrapped and selectable.
class FeishuLogRow : public QWidget {
    Q_OBJECT
public:
    FeishuLogRow(const FeishuLogEntry &entry, const QString &timeText, QWidget *parent = nullptr);

    QLabel *arrowLabel() const { return m_arrow; }
    QLabel *senderLabel() const { return m_sender; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_arrow;
    QLabel *m_sender;
    QLabel *m_time;
    QLabel *m_text;
};
