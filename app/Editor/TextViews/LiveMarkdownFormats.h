#pragma once

#include "Editor/Markdown/LiveMarkdownStyle.h"

#include <QMap>
#include <QTextCharFormat>

// Turns live styling roles into character formats of the current theme at a body size.
class LiveMarkdownFormats {
public:
    LiveMarkdownFormats(qreal bodyFontSize, const QMap<QString, QString> &tagColors);

    QTextCharFormat format(const LiveMarkdownStyle &style) const;
    // The look of plain text, which typing starts from.
    QTextCharFormat baseFormat() const { return format(LiveMarkdownStyle()); }

private:
    QFont font(const LiveMarkdownStyle &style) const;
    QColor tagColor(const QString &tag) const;

    qreal m_bodyFontSize;
    QMap<QString, QString> m_tagColors;
};
