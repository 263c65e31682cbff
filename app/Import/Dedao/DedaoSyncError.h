#pragma once

#include "Core/Extensions/ZaveloError.h"

// Why a sync with the Dedao notes service stopped; message() is the text the user sees.
class DedaoSyncError : public ZaveloError {
public:
    enum class Kind { rateLimited, api, http, notConfigured, badResponse };

    static DedaoSyncError rateLimited(const QString &message);
    static DedaoSyncError api(const QString &message);
    static DedaoSyncError http(int status);
    static DedaoSyncError notConfigured();
    static DedaoSyncError badResponse();

    Kind kind() const { return m_kind; }

private:
    DedaoSyncError(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

    Kind m_kind;
};
