/*
 * Words an edited memo's name; its number is padded to three digits, never cut: 1234 stays 1234.
 */
#include "Editor/DayFeed/ComposerEditContext.h"

#include "Core/Extensions/DateKit.h"

QString ComposerEditContext::memoName() const
{
    return DateKit::dayText(date) + QStringLiteral(" 第 ") + QString::asprintf("%03d", memo.seqNumber)
        + QStringLiteral(" 条");
}

QString ComposerEditContext::bannerText() const
{
    return QStringLiteral("正在编辑 ") + memoName();
}
