#pragma once

#include "Core/Storage/Search/SearchIndex.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The one tag the composer quietly gives a memo whose text names none: the tag in use that
// the text mentions best, else the one used last.
namespace QuietTagRanking {

// Texts shorter than this (trimmed) get no suggestion.
constexpr qsizetype minimumLength = 4;

// The suggestion for `text`: empty or one tag. `tags` are those in use, "_" tags left out.
QStringList suggestion(const QString &text, const QList<SearchIndex::TagStatistic> &tags);

// Every candidate for the trimmed text `text`, best first, leaving out `excluded`: the tags
// with a piece (two or more characters, split at "/", "-", "_" and spaces) in the text,
// whole tags in the text first, then longer, more used, used later; without any such tag
// all tags, used later and more used first.
QStringList ranked(const QString &text, const QSet<QString> &excluded, const QList<SearchIndex::TagStatistic> &tags);

} // namespace QuietTagRanking
