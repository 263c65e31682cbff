#pragma once

#include <QAbstractButton>

// One chip of the library's chip bar: label and count on a rounded face, accent-tinted when
// selected; the warning style only colours the label.
class DedaoChip : public QAbstractButton {
    Q_OBJECT
public:
    DedaoChip(const QString &label, int count, bool isSelected, bool isWarning, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    QFont countFont() const;

    int m_count;
    bool m_selected;
    bool m_warning;
};
