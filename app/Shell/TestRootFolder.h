#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>

// A test root lives in the shared temporary directory under a name anyone can predict, so it
// is only used when it is a real folder of this user that nobody else may enter: created
// with mode 0700, or, when a run of the same fixture left it, still owned by this user (its
// mode is narrowed back to 0700).
class TestRootFolder {
public:
    class Refused : public ZaveloError {
    public:
        using ZaveloError::ZaveloError;
    };

    // Creates the folder or checks the existing one; throws Refused when it cannot be used.
    static void claim(const QString &path);
};
