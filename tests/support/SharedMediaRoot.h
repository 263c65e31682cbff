#pragma once

#include "Editor/Media/MediaFileGate.h"

#include <QString>

// Makes `root` the data root the shared media gate reads through, for one test.
class SharedMediaRoot {
public:
    explicit SharedMediaRoot(const QString &root) { MediaFileGate::setSharedRoot(root); }
    ~SharedMediaRoot() { MediaFileGate::setSharedRoot({}); }
    SharedMediaRoot(const SharedMediaRoot &) = delete;
    SharedMediaRoot &operator=(const SharedMediaRoot &) = delete;
};
