#pragma once

#include <QWidget>

class DSButton;
class QLineEdit;
class ToolbarSearchController;

// The search field group of the toolbar: the magnifying glass, a borderless field of 140
// points with the placeholder "搜索...", and a clear button while the field holds any text.
// The controller does the searching; this view only forwards typing, Return, and clear (the
// button or Escape).
class ToolbarSearchField : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeholder = QStringLiteral("搜索...");

    explicit ToolbarSearchField(ToolbarSearchController *controller, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    DSButton *clearButton() const { return m_clear; }
    void focusField();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToolbarSearchController *m_controller;
    QLineEdit *m_field;
    DSButton *m_clear;
};
