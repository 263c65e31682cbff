#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One page of the Dedao notes service's note list, as its JSON answer reads. Keys not named
// here are ignored; a JSON null reads like an absent key.
struct DedaoTag {
    QString name;
    std::optional<QString> type;
};

struct DedaoNote {
    std::optional<QString> noteId; // text, or an integer's decimal text
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> refContent;
    std::optional<QString> createdAt;
    std::optional<QList<DedaoTag>> tags;
};

struct DedaoListResponse {
    struct DedaoListData {
        std::optional<QList<DedaoNote>> notes;
        bool hasMore = false;
        std::optional<QString> nextCursor; // text, or an integer's decimal text
        std::optional<qint64> total;
    };
    struct DedaoAPIErrorInfo {
        std::optional<qint64> code;
        std::optional<QString> message;
        std::optional<QString> reason;
        std::optional<bool> retryable;
    };

    bool success = false;
    std::optional<DedaoListData> data;
    std::optional<DedaoAPIErrorInfo> error;

    // Nothing when the body is not JSON, lacks a boolean "success", or holds a value of the
    // wrong type where a type is fixed (one bad note spoils the page). Integers are read
    // exactly, never through a double.
    static std::optional<DedaoListResponse> decode(const QByteArray &body);
};
