#pragma once

#include <QString>
#include <QStringList>

// What a trash row shows of its memo.
namespace TrashEntryPreview {

constexpr qsizetype maxCharacters = 150;

// The body trimmed at both ends, line feeds as spaces, cut to 150 user-perceived
// characters plus "..."; empty for a blank body.
QString previewOf(const QString &body);
// The tags that do not begin with "_", in stored order.
QStringList visibleTags(const QStringList &tags);
// "#a #b" of the visible tags; empty when there are none.
QString tagLine(const QStringList &tags);

} // namespace TrashEntryPreview
