#pragma once

#include <QAbstractButton>

class DSMotion;

// The header of a collapsible sidebar group: an accent symbol and a semibold title over a
// rounded highlight that fades in under the pointer, the whole width taking clicks. It
// draws no arrow of its own; what a click does is the caller's (clicked()). It takes no
// keyboard focus.
class SidebarGroupLabel : public QAbstractButton {
    Q_OBJECT
public:
    SidebarGroupLabel(const QString &icon, const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setFontSize(qreal size);

    QSize sizeHint() const override;
    // How far the hover fill has faded in, 0 to 1.
    qreal hoverLevel() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_title;
    qreal m_fontSize = 12;
    DSMotion *m_hover;
};
