#pragma once

#include <QScrollArea>

// A scroll area that only scrolls sideways, without bars: its content keeps its own width
// and the area is as tall as the content. Vertical wheel movement goes on to the enclosing
// scroll area, so the memo list keeps scrolling over a wide table or code block.
class SidewaysScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SidewaysScrollArea(QWidget *content, QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
