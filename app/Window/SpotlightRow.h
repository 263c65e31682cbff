#pragma once

#include <QAbstractButton>
#include <QColor>

// One row of the search palette's list: the full width, a background that marks the
// selection, and the pointer's part (entering selects, clicking opens). The arrow keys move
// the selection from wherever the focus is; Tab reaches each row too, which makes it the
// selection, and Space or Return opens the row it reached, as they press every button.
// Subclasses draw the content.
class SpotlightRow : public QAbstractButton {
    Q_OBJECT
public:
    // A row's width in a panel of full width.
    static constexpr int preferredWidth = 720;

    explicit SpotlightRow(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void hovered();
    void focused();

protected:
    virtual QColor background(bool selected) const = 0;
    virtual void paintContent(QPainter &painter, const QRect &content) const = 0;
    virtual QMargins padding() const = 0;

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_selected = false;
};
