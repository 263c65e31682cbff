#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

// A label that always shows its text as written: never rich text, so Markdown, HTML tags
// and memo text show literally.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    PlainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
};
