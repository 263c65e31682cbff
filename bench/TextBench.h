#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// text [--chars N] [--tags-every K]: the text helpers a memo passes through when it is
// loaded, indexed, shown and saved, timed on one generated body of N characters (a tag on
// every K-th line) and on one twice as long: {"chars", "helpers": {name: {"ms", "ms_double",
// "growth"}}}. A growth near 2 is linear; near 4 is quadratic.
QJsonObject text(const BenchOptions &options);
} // namespace BenchCommands
