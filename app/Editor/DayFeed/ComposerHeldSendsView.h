#pragma once

#include <QList>
#include <QWidget>

class ComposerModel;
class DSButton;
class QLabel;
class QVBoxLayout;

// The sends that came back and wait for the composer, one compact row each under the editor,
// oldest first: what it is with the first line of its text ("未发送的新 memo：…"), why it
// came back as its tool tip, and "放回输入框", which brings it in while the composer is free
// (after the user emptied it by hand). A thin view over the composer model's held sends.
class ComposerHeldSendsView : public QWidget {
    Q_OBJECT
public:
    explicit ComposerHeldSendsView(ComposerModel &model, QWidget *parent = nullptr);

    qsizetype rowCount() const { return m_rows.size(); }
    // The row's text as shown in full, before it is elided to the width.
    QString rowText(qsizetype row) const;
    QLabel *rowLabel(qsizetype row) const { return m_rows.at(row).label; }
    DSButton *putBackButton(qsizetype row) const { return m_rows.at(row).putBack; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QWidget *widget = nullptr;
        QLabel *label = nullptr;
        DSButton *putBack = nullptr;
    };

    // A row for each held send, made anew when the list changes.
    void rebuild();
    // The buttons follow whether the composer is free.
    void refreshButtons();
    Row makeRow(qsizetype index);
    // The control before the rows in the focus chain.
    QWidget *controlBefore() const;
    static void elide(QLabel &label);

    ComposerModel &m_model;
    QVBoxLayout *m_column;
    QList<Row> m_rows;
};
