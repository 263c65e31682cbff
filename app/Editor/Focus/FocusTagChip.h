#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class DSButton;

// One tag chip of the focus editor: "#" + the tag and a small cross, in the tag's colour on
// a rounded chip tinted with it. The cross asks for the tag's removal.
class FocusTagChip : public QWidget {
    Q_OBJECT
public:
    // `color` reads the tag's colour in the theme in force.
    FocusTagChip(const QString &tag, std::function<QColor()> color, qreal fontSize, QWidget *parent = nullptr);

    const QString &tag() const { return m_tag; }
    QColor color() const { return m_color(); }
    DSButton *removeButton() const { return m_remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void removeRequested(const QString &tag);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString label() const;

    QString m_tag;
    std::function<QColor()> m_color;
    qreal m_fontSize;
    DSButton *m_remove;
};
