#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

// A named Markdown text to start memos from, with an enabled and a pinned flag. `id` is a
// run-time identity: never coded, new for every decoded template, and part of equality.
struct MemoTemplate {
    QUuid id = QUuid::createUuid();
    QString name;
    QString content;
    bool isEnabled = true;
    bool isPinned = false;

    bool operator==(const MemoTemplate &) const = default;

    // "name", "content", "isEnabled", "isPinned"; never the id.
    QJsonObject toJson() const;
    // "name" and "content" are required texts; the flags default to enabled and not
    // pinned. Throws DecodingError on a missing key or a value of the wrong type.
    static MemoTemplate fromJson(const QJsonObject &object);
};
size_t qHash(const MemoTemplate &memoTemplate, size_t seed = 0);
