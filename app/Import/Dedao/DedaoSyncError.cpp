/*
 * Pairs each kind of sync error with its user-facing text: rateLimited sets the service's message
 * between a prefix and a request to try later, http appends the status number, and api passes its
 * text through unchanged.
 */
#include "Import/Dedao/DedaoSyncError.h"

DedaoSyncError DedaoSyncError::rateLimited(const QString &message)
{
    return DedaoSyncError(Kind::rateLimited, QStringLiteral("接口限速：") + message + QStringLiteral("，请稍后再试"));
}

DedaoSyncError DedaoSyncError::api(const QString &message)
{
    return DedaoSyncError(Kind::api, message);
}

DedaoSyncError DedaoSyncError::http(int status)
{
    return DedaoSyncError(Kind::http, QStringLiteral("接口返回 HTTP ") + QString::number(status));
}

DedaoSyncError DedaoSyncError::notConfigured()
{
    return DedaoSyncError(Kind::notConfigured, QStringLiteral("请先在设置里填写 Client ID 和 API Key"));
}

DedaoSyncError DedaoSyncError::badResponse()
{
    return DedaoSyncError(Kind::badResponse, QStringLiteral("接口返回了无法解析的数据"));
}
