#pragma once

#include "Core/Storage/Search/SearchIndex.h"
#include "Window/SpotlightRow.h"

// A memo row of the search palette: the memo's title on one line, and under it at most two
// lines of the snippet with the hits highlighted in the accent colour.
class SpotlightResultRow : public SpotlightRow {
    Q_OBJECT
public:
    explicit SpotlightResultRow(const SearchIndex::SearchResult &hit, QWidget *parent = nullptr);

    const SearchIndex::SearchResult &hit() const { return m_hit; }
    // The snippet wraps, so the row's height follows its width: the hint is for the width
    // the row has, and the panel sums heightForWidth() to size its list.
    QSize sizeHint() const override;
    int heightForWidth(int rowWidth) const override;

protected:
    QColor background(bool selected) const override;
    void paintContent(QPainter &painter, const QRect &content) const override;
    QMargins padding() const override { return QMargins(18, 9, 18, 9); }
    void resizeEvent(QResizeEvent *event) override;

private:
    int snippetHeight(int width) const;

    SearchIndex::SearchResult m_hit;
    QString m_title;
};
