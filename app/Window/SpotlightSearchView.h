#pragma once

#include "Window/SpotlightRow.h"

#include <QFrame>
#include <QList>

class DSButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SpotlightSearchModel;

// The search palette's panel, 720 points wide (narrower when its host is): the query field with its symbol and clear
// button, and under it the tag and memo rows of the model (at most 520 points of them,
// scrolling), or the no-match line. Return in the query field opens the selected row; Up,
// Down, Escape, Tab and Shift+Tab act wherever the focus is in its window while it shows
// (SpotlightWindowKeys).
class SpotlightSearchView : public QFrame {
    Q_OBJECT
public:
    static constexpr int panelWidth = SpotlightRow::preferredWidth;
    static constexpr int maxListHeight = 520;
    static constexpr qreal cornerRadius = 8;
    static inline const QString placeholder = QStringLiteral("搜索笔记...（#标签 直达该标签）");
    static inline const QString noMatchText = QStringLiteral("没有匹配的笔记");

    explicit SpotlightSearchView(SpotlightSearchModel *model, QWidget *parent = nullptr);

    SpotlightSearchModel *model() const { return m_model; }
    QLineEdit *queryField() const { return m_query; }
    DSButton *clearButton() const { return m_clear; }
    const QList<SpotlightRow *> &rows() const { return m_rows; }
    bool showsNoMatch() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildRows();
    // The row that holds the keyboard; none when it is elsewhere.
    SpotlightRow *focusedRow() const;
    // The list is as tall as its rows at the panel's width, up to maxListHeight.
    void fitListHeight();
    void showSelection(qsizetype selection);
    void updateBelowHeader();

    SpotlightSearchModel *m_model;
    QLineEdit *m_query;
    DSButton *m_clear;
    QFrame *m_listDivider;
    QScrollArea *m_list;
    QWidget *m_rowsHost;
    QVBoxLayout *m_rowsLayout;
    QFrame *m_noMatchDivider;
    QLabel *m_noMatch;
    QList<SpotlightRow *> m_rows;
};
