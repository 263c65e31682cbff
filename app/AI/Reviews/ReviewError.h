#pragma once

#include "Core/Extensions/ZaveloError.h"

// Why a review could not be written, before any request is sent.
class ReviewError : public ZaveloError {
public:
    enum class Kind { noNotes, invalidDate, unsupportedStyle };

    explicit ReviewError(Kind kind);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
