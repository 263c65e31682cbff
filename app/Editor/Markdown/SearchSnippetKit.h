#pragma once

#include "Editor/Markdown/StyledText.h"

#include <QColor>
#include <QString>
#include <QStringList>

// What a memo card shows for a search hit: the index's snippet with its ">>>" … "<<<"
// hits highlighted, or a line naming the memo's tags when there is no snippet.
namespace SearchSnippetKit {

// Hits get `highlightColor` at alpha 0.18 behind them and `labelColor` as their text
// colour; everything else carries no style. A ">>>" without a later "<<<" stays as written.
StyledText highlightedByMarkers(const QString &snippet, const QColor &highlightColor, const QColor &labelColor);

// "标签命中 #a #b" for the memo's own tags (not those starting with "_") that contain the
// query, regardless of letter case; "命中「query」" when none does.
QString tagFallbackSnippet(const QString &query, const QStringList &tags);

} // namespace SearchSnippetKit
