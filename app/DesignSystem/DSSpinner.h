#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// A small indeterminate progress ring, turning only while shown.
class DSSpinner : public QWidget {
    Q_OBJECT
public:
    // The theme colour the ring follows until setColor() fixes one.
    using Tint = QColor (*)();

    explicit DSSpinner(int diameter, QWidget *parent = nullptr, Tint tint = nullptr);

    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor currentColor() const;

    Tint m_tint;
    QColor m_color;
    QVariantAnimation m_turn;
};
