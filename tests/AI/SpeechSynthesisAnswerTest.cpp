/*
 * Runs pairs of HTTP status and body through SpeechSynthesisAnswer::audio and compares the audio
 * or the failure text. outcome() folds both results into one string, so a single table covers JSON
 * with base64 audio, raw audio bodies, service codes under status 200 and HTTP errors.
 */
#include "AI/SpeechSynthesisAnswer.h"

#include "AI/SpeechSynthesisError.h"

#include <gtest/gtest.h>

namespace {

// The service's own message is appended to this. It names another voice than the one outcome()
// configures, so the rows using it also check that an unknown voice is replaced by this one.
const QString notGranted = QStringLiteral("当前音色或 TTS 资源未授权。ResourceId: seed-tts-2.0，Voice: "
                                          "zh_female_xiaohe_uranus_bigtts。请换回已开通音色，或在豆包控制台开通对应音色资源。原始错误：");

// The audio, or "error: " and the failure text.
QString outcome(int status, const QByteArray &body)
{
    TTSConfig config;
    config.apiKey = QStringLiteral("token");
    config.voiceType = QStringLiteral("no-such-voice");
    try {
        // Latin-1 maps each byte to one character, so audio bytes such as 0x04 survive the
        // comparison.
        return QString::fromLatin1(SpeechSynthesisAnswer(config).audio(status, body));
    } catch (const SpeechSynthesisError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

TEST(SpeechSynthesisAnswer, ReadsAudioOrExplainsTheFailure)
{
    const QByteArray badRequest = R"({"code":3010,"message":"text too long"})";
    struct Case {
        int status;
        QByteArray body;
        QString expected;
    };
    // SUQzBA== is the base64 of the four bytes ID3 and 0x04. In the raw literal holding a
    // backslash and n, the JSON parser makes a real line break inside the base64, which must fail
    // just like a blank, missing padding or a foreign character. The 502 body is not valid UTF-8,
    // so the unknown-error text takes its place.
    const QList<Case> cases = {
        {200, R"({"code":3000,"data":"SUQzBA=="})", QStringLiteral("ID3\x04")},
        {200, R"({"data":"SUQzBA=="})", QStringLiteral("ID3\x04")},
        {200, R"({"code":3000,"data":""})", QString()},
        {200, "ID3\x04raw-mp3", QStringLiteral("ID3\x04raw-mp3")},
        {200, R"({"code":3000})", QStringLiteral(R"({"code":3000})")}, // no "data": the body itself
        // Base64 is decoded strictly.
        {200, R"({"data":"SUQz\nBA=="})", QStringLiteral("error: 音频解码失败")},
        {200, R"({"data":"SUQz BA=="})", QStringLiteral("error: 音频解码失败")},
        {200, R"({"data":"SUQzBA"})", QStringLiteral("error: 音频解码失败")},
        {200, R"({"data":"SU*zBA=="})", QStringLiteral("error: 音频解码失败")},
        {200, "", QStringLiteral("error: 音频解码失败")},
        // A service code other than 3000 under status 200: its message alone.
        {200, R"({"code":3050,"message":"quota exceeded"})", QStringLiteral("error: 合成失败: quota exceeded")},
        {200, R"({"code":3050})", QStringLiteral("error: 合成失败: 未知错误")},
        {200, R"({"code":3001,"message":"voice x"})", QStringLiteral("error: 合成失败: ") + notGranted + "voice x"},
        // An HTTP error: the whole body, or the explanation for a voice not granted.
        {403, R"({"code":3001,"message":"resource denied"})",
         QStringLiteral("error: 合成失败: HTTP 403: ") + notGranted + "resource denied"},
        {400, badRequest, QStringLiteral("error: 合成失败: HTTP 400: ") + QString::fromLatin1(badRequest)},
        {401, R"({"code":45000000,"message":"requested resource NOT GRANTED"})",
         QStringLiteral("error: 合成失败: HTTP 401: ") + notGranted + "requested resource NOT GRANTED"},
        {500, "gateway down", QStringLiteral("error: 合成失败: HTTP 500: gateway down")},
        {502, "\xff\xfe", QStringLiteral("error: 合成失败: HTTP 502: 未知错误")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.status, c.body), c.expected) << c.status << " " << c.body.toStdString();
}

} // namespace
