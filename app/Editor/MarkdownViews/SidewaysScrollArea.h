#pragma once

#include <QScrollArea>

// A scroll area that only scrolls sideways: its content keeps its own size, and the area is
// as tall as the content plus, while the content is wider than the area, a scroll bar below
// it. Sideways wheel movement and Shift with the wheel scroll it; other vertical wheel
// movement goes on to the enclosing scroll area, so the memo list keeps scrolling over a wide
// table or code block.
class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SidewaysScrollArea(QWidget *content, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For a row that stands outside any vertically scrolling list, where a plain wheel has
    // nothing else to move: it then scrolls the row sideways as Shift with the wheel does.
    void setPlainWheelScrollsSideways(bool sideways) { m_plainWheelSideways = sideways; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateBar();

    bool m_plainWheelSideways = false;
};
