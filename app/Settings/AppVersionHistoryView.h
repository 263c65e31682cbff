#pragma once

#include <QDialog>

class QScrollArea;

// The release notes: a 520 × 620 sheet with the running version in its header and one card
// per built-in release, newest first. Read-only; the close button dismisses it.
class AppVersionHistoryView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{520, 620};

    explicit AppVersionHistoryView(QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    // The cards in display order.
    QList<QWidget *> cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *m_scroll;
    QList<QWidget *> m_cards;
};
