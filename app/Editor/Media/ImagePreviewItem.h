#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// What opens the image viewer: the images to page through, in memo order, and the one shown
// first. Each presentation gets a fresh id.
struct ImagePreviewItem {
    QUuid id = QUuid::createUuid();
    QList<QString> filePaths;
    int startIndex = 0;
};
