#pragma once

#include <QScrollArea>

// The composer's rows above its toolbar (the editor with the lines under it, the pending
// attachments, the recording controls), in a frameless area that scrolls them when the
// composer is given less height than they take. It asks for their whole height but needs
// only `leastHeight`, so a row that comes never raises the window's smallest size: at that
// size the rows scroll instead of the window growing.
class ComposerRowsArea : public QScrollArea {
    Q_OBJECT
public:
    ComposerRowsArea(QWidget *rows, int leastHeight, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitRows();

    int m_leastHeight;
};
