#pragma once

#include <QList>
#include <QString>
#include <optional>

// The trash browser's two choices, each with the label its picker shows.
namespace TrashBrowserChoices {

// What the search looks at.
enum class SearchMode { tagOnly, fullText };
// The order of the list.
enum class SortOrder { deleteTime, originalDate, tag };

// In picker order.
QList<SearchMode> allSearchModes();
QList<SortOrder> allSortOrders();

QString label(SearchMode mode);
QString label(SortOrder order);

// Exact labels only; any other text gives none.
std::optional<SearchMode> searchModeFromLabel(const QString &text);
std::optional<SortOrder> sortOrderFromLabel(const QString &text);

} // namespace TrashBrowserChoices
