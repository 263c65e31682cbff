#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A pipe table of a memo body: trimmed header cells (at least two) and body rows with
// exactly as many cells as the header.
struct MarkdownTable {
    QStringList headers;
    QList<QStringList> rows;

    bool operator==(const MarkdownTable &) const = default;
};
