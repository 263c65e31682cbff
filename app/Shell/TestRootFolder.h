#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>

// A test root lives in the shared temporary directory under a name anyone can predict, so it
// is only used when it is a real folder of this user that nobody else may enter. The start
// makes nothing: the first write into the root makes it, with mode 0700; a folder a run of
// the same fixture left is taken only while this user owns it (its mode is narrowed back to
// 0700).
class TestRootFolder {
public:
    class Refused : public ZaveloError {
    public:
        using ZaveloError::ZaveloError;
    };

    // Checks the folder when it exists; a missing one is left to the first write. Throws
    // Refused when what stands at the name cannot be used.
    static void check(const QString &path);
    // Makes the folder, or checks the existing one; throws Refused when it cannot be used.
    static void claim(const QString &path);
};
