/*
 * Decides when two record fields count as the same and gives them hashes that agree with it. Texts
 * go to TextKit; optionals, lists and maps are built on the text overloads, and both kinds of map
 * share equalMaps() and hashMap(). Each equal() and its hash() form a pair: loosening one without
 * the other breaks hash lookups.
 */
#include "Core/Models/RecordEqualityKit.h"

#include "Core/Extensions/TextKit.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace RecordEqualityKit {

namespace {

// The map's entries with their keys normalised, in key order.
template<typename Value>
QList<std::pair<QString, const Value *>> normalisedEntries(const QMap<QString, Value> &map)
{
    // The values are pointers into the map, so the list is valid only while that map lives
    // unchanged.
    QList<std::pair<QString, const Value *>> entries;
    entries.reserve(map.size());
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        entries.append({TextKit::nfc(entry.key()), &entry.value()});
    // Normalising can upset the map's order: "e" plus a combining accent sorts before "f", but the
    // composed "é" sorts after it. Without sorting again, equal maps would be compared with their
    // entries misaligned.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return entries;
}

template<typename Value, typename ValueEqual>
bool equalMaps(const QMap<QString, Value> &a, const QMap<QString, Value> &b, ValueEqual valueEqual)
{
    // Equal sizes also keep right[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    const auto left = normalisedEntries(a);
    const auto right = normalisedEntries(b);
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (left[i].first != right[i].first || !valueEqual(*left[i].second, *right[i].second))
            return false;
    }
    return true;
}

// Independent of entry order: the sum of the entries' hashes.
template<typename Value, typename ValueHash>
size_t hashMap(const QMap<QString, Value> &map, ValueHash valueHash)
{
    // Key and value are combined before the commutative sum, so exchanging the values of two keys
    // can still change the result.
    size_t sum = 0;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        sum += combine(TextKit::canonicalHash(entry.key()), valueHash(entry.value()));
    return combine(static_cast<size_t>(map.size()), sum);
}

} // namespace

bool equal(const QString &a, const QString &b)
{
    return TextKit::canonicallyEqual(a, b);
}

bool equal(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both are present or both absent by now, so an absent a means equal.
    return !a || equal(*a, *b);
}

bool equal(const QStringList &a, const QStringList &b)
{
    // The form with both end iterators returns false for lists of different length instead of
    // reading past the shorter one.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const QString &x, const QString &y) { return equal(x, y); });
}

bool equal(const TextMap &a, const TextMap &b)
{
    return equalMaps(a, b, [](const QString &x, const QString &y) { return equal(x, y); });
}

bool equal(const TranscriptMap &a, const TranscriptMap &b)
{
    return equalMaps(a, b, [](const AudioTranscript &x, const AudioTranscript &y) { return x == y; });
}

bool equal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

size_t hash(const QString &value)
{
    return TextKit::canonicalHash(value);
}

size_t hash(const std::optional<QString> &value)
{
    // The leading 1 sets a present empty text apart from an absent one, which hashes to 0.
    return value ? combine(1, hash(*value)) : 0;
}

size_t hash(const std::optional<qint64> &value)
{
    return value ? combine(1, qHash(*value)) : 0;
}

size_t hash(const QStringList &value)
{
    size_t result = static_cast<size_t>(value.size());
    for (const QString &text : value)
        result = combine(result, hash(text));
    return result;
}

size_t hash(const TextMap &value)
{
    return hashMap(value, [](const QString &text) { return hash(text); });
}

size_t hash(const TranscriptMap &value)
{
    return hashMap(value, [](const AudioTranscript &transcript) { return qHash(transcript); });
}

size_t hash(double value)
{
    // NaN has many bit patterns that equal() treats as one, so all share a fixed hash.
    if (std::isnan(value))
        return 0x7ff8;
    // Negative zero equals zero and is replaced by it before hashing.
    return qHash(value == 0 ? 0.0 : value);
}

size_t combine(size_t seed, size_t value)
{
    // Shifting only the seed makes the order of folding count. A zero value still changes the
    // hash: combine(0, 0) gives the constant itself.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace RecordEqualityKit
