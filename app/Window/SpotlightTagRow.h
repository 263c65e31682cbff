#pragma once

#include "Window/SpotlightRow.h"

// A tag row of the search palette: the tag symbol, "#" and the tag in the accent colour,
// and the hint that Return opens the tag.
class SpotlightTagRow : public SpotlightRow {
    Q_OBJECT
public:
    static inline const QString hint = QStringLiteral("进入标签 ⏎");

    explicit SpotlightTagRow(const QString &tag, QWidget *parent = nullptr);

    QString tag() const { return m_tag; }
    QSize sizeHint() const override;

protected:
    QColor background(bool selected) const override;
    void paintContent(QPainter &painter, const QRect &content) const override;
    QMargins padding() const override { return QMargins(18, 11, 18, 11); }

private:
    QString m_tag;
};
