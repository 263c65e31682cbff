#pragma once

#include <QList>
#include <QString>

// One node of a sidebar tag tree: a path, the summed counts of the tags at or below it
// and its sorted children.
struct TagNode {
    // The last path component; a root's name is its whole path.
    QString name;
    QString tag;
    // Every entry at or below the path, also those reached through a doubled "/".
    int count = 0;
    // The entry of exactly this path; 0 for a folder.
    int ownCount = 0;
    // The greatest latestDate at or below the path; "" when none.
    QString latestDate;
    QList<TagNode> children;

    bool operator==(const TagNode &) const = default;
};
