/*
 * Lists the search modes and sort orders, gives each its label, and finds a value again by
 * comparing labels.
 */
#include "Browser/Trash/TrashBrowserChoices.h"

namespace TrashBrowserChoices {

QList<SearchMode> allSearchModes()
{
    return {SearchMode::tagOnly, SearchMode::fullText};
}

// The reverse lookup walks this list as well, so an order left out here could not be found from
// its label.
QList<SortOrder> allSortOrders()
{
    return {SortOrder::deleteTime, SortOrder::originalDate, SortOrder::tag};
}

QString label(SearchMode mode)
{
    switch (mode) {
    case SearchMode::tagOnly:
        return QStringLiteral("仅标签");
    case SearchMode::fullText:
        return QStringLiteral("全文");
    }
    return {};
}

QString label(SortOrder order)
{
    switch (order) {
    case SortOrder::deleteTime:
        return QStringLiteral("删除时间");
    case SortOrder::originalDate:
        return QStringLiteral("原始日期");
    case SortOrder::tag:
        return QStringLiteral("标签");
    }
    return {};
}

// Compares with the same label() texts that are shown, so changing a label there changes what is
// recognised here.
std::optional<SearchMode> searchModeFromLabel(const QString &text)
{
    for (SearchMode mode : allSearchModes()) {
        if (label(mode) == text)
            return mode;
    }
    return std::nullopt;
}

std::optional<SortOrder> sortOrderFromLabel(const QString &text)
{
    for (SortOrder order : allSortOrders()) {
        if (label(order) == text)
            return order;
    }
    return std::nullopt;
}

} // namespace TrashBrowserChoices
