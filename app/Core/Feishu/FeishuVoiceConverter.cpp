#include "Core/Feishu/FeishuVoiceConverter.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Voice/AudioAssetTool.h"

#include <QUuid>

FeishuVoiceConverter::FeishuVoiceConverter(PrivateVoiceFolder folder, std::chrono::milliseconds limit)
    : m_folder(std::move(folder)), m_limit(limit)
{
}

std::optional<QByteArray> FeishuVoiceConverter::convertToM4A(const QByteArray &voice) const
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString work;
    std::optional<QByteArray> converted;
    try {
        m_folder.ensure();
        work = m_folder.makeChild(QStringLiteral("feishu_audio_") + name);
        const QString source = work + QStringLiteral("/feishu_audio_") + name + QStringLiteral(".ogg");
        const QString target = work + QStringLiteral("/feishu_audio_") + name + QStringLiteral(".m4a");
        FileKit::writeAtomically(source, voice);
        AudioAssetTool::convertToM4A(source, target, m_limit);
        converted = FileKit::readFile(target, ReadLimits::media);
    } catch (const AudioAssetTool::Error &error) {
        // Only the conversion itself is logged; the caller logs that the message was lost.
        qCCritical(Logger::feishu).noquote()
            << QStringLiteral("语音转码失败 status=%1 error=%2")
                   .arg(error.exitCode())
                   .arg(error.message().isEmpty() ? QStringLiteral("?") : error.message());
    } catch (const std::exception &) {
        // A file of the private folder that cannot be written or read: nothing, unlogged.
    }
    if (!work.isEmpty()) {
        try {
            FileKit::discardTree(work);
        } catch (const std::exception &) {
            // A leftover inside the private folder is readable by nobody else.
        }
    }
    return converted;
}
