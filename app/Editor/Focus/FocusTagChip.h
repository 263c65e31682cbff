#pragma once

#include <QColor>
#include <QWidget>

class DSButton;

// One tag chip of the focus editor: "#" + the tag and a small cross, in the tag's colour on
// a rounded chip tinted with it. The cross asks for the tag's removal.
class FocusTagChip : public QWidget {
    Q_OBJECT
public:
    FocusTagChip(const QString &tag, const QColor &color, qreal fontSize, QWidget *parent = nullptr);

    const QString &tag() const { return m_tag; }
    QColor color() const { return m_color; }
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
    QColor m_color;
    qreal m_fontSize;
    DSButton *m_remove;
};
