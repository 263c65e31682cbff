#pragma once

#include "Core/Feishu/FeishuMessageIntake.h"
#include "Core/Storage/DiskPaths.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class FeishuAPI;
class FeishuMemoWriter;
class VoiceTranscriber;

// Turns an image or voice message into a memo of its day: download, store the file (a
// voice message as M4A), transcribe a voice message, write the memo. Every failure is a log
// line and a `false`; a failed transcription still writes the memo with the default body.
class FeishuMediaHandler : public QObject {
    Q_OBJECT
public:
    struct Services {
        DiskPaths paths;
        FeishuAPI *api = nullptr;
        FeishuMemoWriter *writer = nullptr;
        std::function<QFuture<QString>()> token;
        std::function<void(const Memo &, const QDate &day)> memoWritten;
        // Blocking; run off the bridge's thread. None: the voice message is not recorded.
        std::function<std::optional<QByteArray>(const QByteArray &)> convertToM4A;
        // A new engine per message; none, or an empty pointer: the memo gets the default body.
        std::function<std::unique_ptr<VoiceTranscriber>()> makeTranscriber;
    };
    static inline const QString imageBody = QStringLiteral("📷 来自飞书");
    static inline const QString defaultVoiceBody = QStringLiteral("🎙️ 来自飞书的语音");

    FeishuMediaHandler(Services services, QObject *parent);

    QFuture<bool> handle(FeishuMessageIntake::MediaKind kind, const QString &resourceKey, const QString &messageId,
                         const QDate &day);

private:
    QFuture<bool> storeImage(const QByteArray &bytes, const QString &messageId, const QDate &day);
    QFuture<bool> storeVoice(const QByteArray &bytes, const QString &messageId, const QDate &day);
    bool writeMemo(const QString &body, const QString &name, const QString &messageId, const QDate &day, bool image);

    Services m_services;
};
