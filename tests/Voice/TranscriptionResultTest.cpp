/*
 * Pins the Chinese texts shown for transcription progress and for transcriber and recorder errors,
 * and which results count as partial.
 */
#include "Voice/RecorderError.h"
#include "Voice/TranscriberError.h"
#include "Voice/TranscriptionResult.h"

#include <gtest/gtest.h>

TEST(TranscriptionTextsTest, ProgressMessagesAndErrorTexts)
{
    // A total of 1 or 0 gives the plain text without a count; with 2 of 5 the first two values
    // become "2/5", and the last two do not show in the text.
    EXPECT_EQ(TranscriptionProgress({0, 1, 0, 30}).message(), QStringLiteral("正在转文字..."));
    EXPECT_EQ(TranscriptionProgress({0, 0, 0, 55}).message(), QStringLiteral("正在转文字..."));
    EXPECT_EQ(TranscriptionProgress({2, 5, 110, 165}).message(), QStringLiteral("正在转文字 2/5"));
    EXPECT_EQ(TranscriberError::recognitionFailed(TranscriberError::unavailableReason()).message(),
              QStringLiteral("语音识别失败: 语音识别服务不可用"));
    EXPECT_EQ(TranscriberError::audioExportFailed(QStringLiteral("导出未完成")).message(),
              QStringLiteral("音频切片失败: 导出未完成"));
    EXPECT_EQ(RecorderError::setupFailed(QStringLiteral("无法开始录音")).message(),
              QStringLiteral("录音初始化失败: 无法开始录音"));
    EXPECT_FALSE(TranscriptionResult{}.isPartial());
    EXPECT_TRUE((TranscriptionResult{QString(), {}, 1, 3}).isPartial());
}
