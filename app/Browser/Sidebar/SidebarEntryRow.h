#pragma once

#include <QAbstractButton>

class DSMotion;

// One button row of the sidebar: a quick filter (secondary symbol and title), an entry of
// the bottom section (medium title, count badge, accent fill while its screen shows), or
// a group's label in the bottom section (hugging its icon and title). A press tints its
// rounded background at once; the pointer's tint fades in and out. It takes no keyboard
// focus.
class SidebarEntryRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { filter, entry, groupLabel };

    SidebarEntryRow(Look look, const QString &icon, const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setFontSize(qreal fs);
    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    // How far the hover tint has faded in, 0 to 1.
    qreal hoverLevel() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont titleFont() const;

    const Look m_look;
    QString m_icon;
    QString m_title;
    qreal m_fs = 12;
    int m_count = 0;
    bool m_selected = false;
    DSMotion *m_hover;
};
