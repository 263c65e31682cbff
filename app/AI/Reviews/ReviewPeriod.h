#pragma once

#include <optional>

// The calendar month or year a review covers.
struct ReviewPeriod {
    int year = 0;
    std::optional<int> month; // 1…12; none for the whole year

    static ReviewPeriod ofMonth(int year, int month) { return {year, month}; }
    static ReviewPeriod ofYear(int year) { return {year, std::nullopt}; }
    bool isAnnual() const { return !month.has_value(); }
};
