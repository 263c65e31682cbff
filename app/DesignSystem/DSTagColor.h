#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

namespace DS {

// The six colours of tags without a configured colour, in order.
const QList<QColor> &tagFallbackPalette();

// The colour a tag is drawn in: its own configured colour, else its root tag's (the text
// before the first "/"), else one of the fallback colours chosen by a hash of the tag that
// is the same in every run. A configured colour that does not read as six hexadecimal
// digits gives the accent colour, without trying the next rule.
QColor tagColor(const QString &tag, const QMap<QString, QString> &tagColors);

// The index into tagFallbackPalette() for `tag`: FNV-1a over its NFC UTF-8 bytes, modulo 6.
qsizetype tagFallbackIndex(const QString &tag);

} // namespace DS
