#pragma once

#include <QWidget>

class PlainLabel;

// The row above search results: the query and the number of results.
class SearchSummaryBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchSummaryBar(QWidget *parent = nullptr);

    void bind(const QString &title, const QString &count);
    QString title() const;
    QString count() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlainLabel *m_title;
    PlainLabel *m_count;
};
