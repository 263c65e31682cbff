#pragma once

#include "Core/Feishu/FeishuMemoQuery.h"
#include "Core/Feishu/FeishuQueryCollector.h"

#include <QList>
#include <QString>
#include <QStringList>

// The chat texts that answer a date or tag query: a header and one entry per memo, cut
// into texts of at most 2800 characters as the user counts them (grapheme clusters, so no
// emoji or combined letter is ever split).
class FeishuQueryAnswer {
public:
    static constexpr qsizetype maximumLength = 2800;

    struct Entry {
        // "\n\n——\n" + time + " · " + shown tags + "\n"; never cut.
        QString head;
        // The trimmed body; cut wherever a text is full.
        QString body;
    };

    // One line when nothing is listed, else the header and entries split into texts.
    static QStringList texts(const FeishuMemoQuery &query, const QList<FeishuQueryCollector::Item> &items);

    static Entry entry(const Memo &memo);
    // At most three tags, leaving out "飞书" and every tag beginning with "_".
    static QStringList shownTags(const QStringList &tags);
    static QStringList split(const QString &header, const QList<Entry> &entries);
};
