#pragma once

#include "Editor/DayFeed/ComposerEditContext.h"

#include <QWidget>

class DSButton;
class QLabel;

// The line under the editor while an existing memo is edited in the composer:
// "正在编辑 2026-05-26 第 003 条" and a "取消" that gives the edit up.
class ComposerEditBanner : public QWidget {
    Q_OBJECT
public:
    explicit ComposerEditBanner(QWidget *parent = nullptr);

    void setContext(const ComposerEditContext &context);
    QString text() const;
    DSButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    DSButton *m_cancel;
};
