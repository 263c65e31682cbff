#pragma once

#include "Core/Models/MemoFrontmatter.h"

#include <cstddef>

// Equality and hashing of record fields with the semantics every record shares: texts
// under canonical equivalence, lists element by element in order, maps as sets of
// key-value pairs (entry order and normalisation form of the keys do not matter), and
// numbers where zero equals negative zero and NaN equals NaN. Equal values hash equally.
namespace RecordEqualityKit {

bool equal(const QString &a, const QString &b);
bool equal(const std::optional<QString> &a, const std::optional<QString> &b);
bool equal(const QStringList &a, const QStringList &b);
bool equal(const TextMap &a, const TextMap &b);
bool equal(const TranscriptMap &a, const TranscriptMap &b);
bool equal(double a, double b);

size_t hash(const QString &value);
size_t hash(const std::optional<QString> &value);
size_t hash(const std::optional<qint64> &value);
size_t hash(const QStringList &value);
size_t hash(const TextMap &value);
size_t hash(const TranscriptMap &value);
size_t hash(double value);

// Folds one field's hash into the running hash of a record.
size_t combine(size_t seed, size_t value);

} // namespace RecordEqualityKit
