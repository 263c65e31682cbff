#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

// The small badge over the bottom-left corner of the main window that opens the release
// notes: a faint dot, and the running version in a capsule while the pointer rests on it.
class VersionBadge : public QAbstractButton {
    Q_OBJECT
public:
    explicit VersionBadge(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // The text shown while hovered: "v" and the running version.
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    // The badge's height, the same for every version.
    static int badgeHeight();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    QString m_label;
    bool m_hovered = false;
    // 0 shows the dot, 1 the label in its capsule.
    qreal m_reveal = 0;
    QVariantAnimation m_fade;
};
