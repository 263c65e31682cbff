#pragma once

#include "Editor/Markdown/LiveMarkdownStyle.h"

#include <QMap>
#include <QTextCharFormat>
#include <utility>

// Turns live styling roles into character formats of the current theme at a body size. Made
// for one styling pass: the formats it has made are kept while it lives.
class LiveMarkdownFormats {
public:
    LiveMarkdownFormats(qreal bodyFontSize, const QMap<QString, QString> &tagColors);

    QTextCharFormat format(const LiveMarkdownStyle &style) const;
    // The look of plain text, which typing starts from.
    QTextCharFormat baseFormat() const { return format(LiveMarkdownStyle()); }

private:
    QTextCharFormat make(const LiveMarkdownStyle &style) const;
    QFont font(const LiveMarkdownStyle &style) const;
    QColor tagColor(const QString &tag) const;

    qreal m_bodyFontSize;
    QMap<QString, QString> m_tagColors;
    // The formats made so far: a stretch of text asks for the same few again and again.
    mutable QList<std::pair<LiveMarkdownStyle, QTextCharFormat>> m_made;
};
