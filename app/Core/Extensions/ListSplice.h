#pragma once

#include <QList>
#include <QtGlobal>

// One change of a list in place: `removed` items at `position` gave way to `inserted` new
// ones. A list of splices applies in order, each counting positions in the list as the
// splices before it left it; a long list's holders patch what they derived from it instead
// of deriving it all again.
struct ListSplice {
    qsizetype position = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;

    bool operator==(const ListSplice &) const = default;
};

using ListSplices = QList<ListSplice>;
