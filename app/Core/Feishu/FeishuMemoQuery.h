#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// A chat text that asks for the memos of a day or of the last few days: "把今天的日记发给我",
// "昨天的日记", "最近3天的日记", "3月5日的视频日记". The range is in whole days.
struct FeishuMemoQuery {
    // Most days "最近N天" walks back; a larger N is answered as this many days.
    static constexpr qint64 maximumDays = 366;
    static inline const QString videoDiaryTag = QStringLiteral("视频日记");

    QDate startDay;
    // The day after the last asked day.
    QDate endDay;
    // Every listed memo must carry it.
    std::optional<QString> tag;
    // How the answer names the range: "今天", "昨天", "最近N天", "3月5日".
    QString label;

    // Nothing when the text is not a query. `now` fixes today and the current year.
    static std::optional<FeishuMemoQuery> parse(const QString &text, const QDateTime &now);

    bool operator==(const FeishuMemoQuery &other) const = default;
};
