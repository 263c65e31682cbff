#pragma once

#include <QAbstractButton>

class DSButton;

// The pinned group's header: the pin, then the semibold title "置顶标签", 31 points high and
// as wide as they are; the whole of it takes clicks and nothing fills under the pointer. The
// pin is a plain button of its own carrying the help text: filled in the accent while the
// group is open, outlined in the secondary colour while it is closed. A click on the title
// (clicked()) or on the pin (pinButton()'s clicked()) is the caller's. Neither takes the
// keyboard focus.
class SidebarPinnedHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarPinnedHeader(QWidget *parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    void setFontSize(qreal size);
    DSButton *pinButton() const { return m_pin; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont titleFont() const;

    DSButton *m_pin;
    bool m_open = false;
    qreal m_fontSize = 12;
};
