#include "Import/ImportPreviewSummary.h"

#include "Core/Extensions/DateFormatters.h"

#include <algorithm>

namespace {
constexpr qsizetype importPreviewShownTags = 8;
}

QString ImportPreviewSummary::confirmationText() const
{
    QStringList lines{
        QStringLiteral("来源：") + sourceName,
        QStringLiteral("新笔记：%1").arg(newItems),
        QStringLiteral("重复跳过：%1").arg(skippedItems),
        QStringLiteral("涉及天数：%1").arg(daysAffected),
        QStringLiteral("日期范围：") + dateRange,
    };
    if (emptyBodyCount >= 1)
        lines.append(QStringLiteral("空正文跳过：%1 条（仅图片/附件，暂不支持）").arg(emptyBodyCount));
    if (imageCount >= 1 || audioCount >= 1)
        lines.append(QStringLiteral("媒体：%1 张图片，%2 个音频").arg(imageCount).arg(audioCount));
    if (missingAttachments >= 1)
        lines.append(QStringLiteral("缺失附件：%1 个").arg(missingAttachments));
    if (!tags.isEmpty())
        lines.append(QStringLiteral("标签：") + tags.mid(0, importPreviewShownTags).join(QStringLiteral("、")));
    lines.append(QStringLiteral("开始导入前会自动创建备份。"));
    return lines.join(QLatin1Char('\n'));
}

QString ImportPreviewSummary::dateRangeText(const QList<QDateTime> &dates)
{
    if (dates.isEmpty())
        return QStringLiteral("无");
    const auto [earliest, latest] = std::minmax_element(dates.begin(), dates.end());
    const QString first = DateFormatters::isoDate().string(*earliest);
    const QString last = DateFormatters::isoDate().string(*latest);
    return first == last ? first : first + QStringLiteral(" ~ ") + last;
}
