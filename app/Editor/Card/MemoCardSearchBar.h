#pragma once

#include <QWidget>

class DSButton;
class MemoCardModel;
class QLabel;
class QLineEdit;

// The in-memo search bar: a field whose text marks its hits in the body, the number of
// hits in the whole body, and a button that closes the bar.
class MemoCardSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit MemoCardSearchBar(MemoCardModel *model, QWidget *parent = nullptr);

    void refresh();
    void focusField();

    QLineEdit *field() const { return m_field; }
    QLabel *countLabel() const { return m_count; }
    DSButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MemoCardModel *m_model;
    QLineEdit *m_field;
    QLabel *m_count;
    DSButton *m_close;
};
