#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

class DSButton;
class DayFeedController;
class PlainLabel;

// The header above the first memo of a run of one day: a dot for today, the title and a
// hairline; the first header of the feed also carries the batch and browse buttons.
class DayHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit DayHeaderView(DayFeedController &controller, QWidget *parent = nullptr);

    void bind(const QDate &day, bool showsControls);
    // Browse and batch state changed.
    void refreshControls();

    QString title() const;
    QColor titleColor() const;
    bool showsDot() const;
    DSButton *batchButton() const { return m_batchButton; }
    DSButton *browseButton() const { return m_browseButton; }

private:
    DayFeedController &m_controller;
    QWidget *m_dot;
    PlainLabel *m_title;
    PlainLabel *m_firstBar;
    DSButton *m_batchButton;
    PlainLabel *m_secondBar;
    DSButton *m_browseButton;
    bool m_showsControls = false;
};
