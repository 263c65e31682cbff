#include "Editor/Media/QtAudioPlaybackEngine.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileError.h"
#include "Editor/Media/MediaFileGate.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

class QtAudioPlayback final : public AudioPlayback {
public:
    QtAudioPlayback(QString filePath, QMediaPlayer *player, std::unique_ptr<QFile> file)
        : m_filePath(std::move(filePath)), m_player(player), m_file(std::move(file))
    {
    }
    ~QtAudioPlayback() override
    {
        // The player goes before the file it reads.
        m_player->stop();
        delete m_player;
    }

    QString filePath() const override { return m_filePath; }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    double position() const override { return double(m_player->position()) / 1000.0; }
    void setPosition(double seconds) override { m_player->setPosition(qint64(seconds * 1000.0)); }
    double duration() const override { return double(m_player->duration()) / 1000.0; }
    bool hasEnded() const override { return m_player->mediaStatus() == QMediaPlayer::EndOfMedia; }

private:
    QString m_filePath;
    QMediaPlayer *m_player;
    std::unique_ptr<QFile> m_file;
};

QString reasonFor(QMediaPlayer::Error error)
{
    switch (error) {
    case QMediaPlayer::FormatError: return QStringLiteral("无法识别的音频格式");
    case QMediaPlayer::AccessDeniedError: return QStringLiteral("没有读取该文件的权限");
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::NetworkError:
    case QMediaPlayer::NoError: break;
    }
    return QStringLiteral("无法读取音频文件");
}

// One load in progress. It lives as a child of the caller's context, so the caller is never
// answered once it is gone, and answers exactly once: loaded, or the first error.
class PendingLoad final : public QObject {
public:
    PendingLoad(const QString &filePath, std::unique_ptr<QFile> file, QObject *context,
                AudioPlaybackEngine::Opened done)
        : QObject(context), m_filePath(filePath), m_file(std::move(file)), m_done(std::move(done)),
          m_player(new QMediaPlayer(this))
    {
        auto *output = new QAudioOutput(m_player);
        m_player->setAudioOutput(output);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia)
                succeed();
            else if (status == QMediaPlayer::InvalidMedia)
                fail(QStringLiteral("无法识别的音频格式"), m_player->errorString());
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString &text) { fail(reasonFor(error), text); });
        // The player reads the file the gate opened, never the path again: what stands at the
        // path may have changed since.
        m_player->setSourceDevice(m_file.get(), QUrl::fromLocalFile(filePath));
    }
    // The player goes before the file it reads (a child would go only after the members).
    ~PendingLoad() override { delete m_player; }

private:
    void succeed()
    {
        if (m_answered)
            return;
        m_answered = true;
        QObject::disconnect(m_player, nullptr, this, nullptr);
        m_player->setParent(nullptr);
        auto playback = std::make_unique<QtAudioPlayback>(m_filePath, m_player, std::move(m_file));
        m_player = nullptr;
        auto done = std::move(m_done);
        deleteLater();
        done(std::move(playback), QString());
    }

    void fail(const QString &reason, const QString &platformText)
    {
        if (m_answered)
            return;
        m_answered = true;
        qCInfo(Logger::app).noquote() << Logger::withPrivate(u"Audio could not be loaded: %1", m_filePath) << "-"
                                      << platformText;
        // The player's later errors for the same attempt are dropped with it.
        QObject::disconnect(m_player, nullptr, this, nullptr);
        auto done = std::move(m_done);
        deleteLater();
        done(nullptr, reason);
    }

    QString m_filePath;
    std::unique_ptr<QFile> m_file;
    AudioPlaybackEngine::Opened m_done;
    QMediaPlayer *m_player;
    bool m_answered = false;
};

// Why the gate refused the file, in the row's words.
QString refusalReason(const FileError &error)
{
    if (error.kind() == FileError::Kind::noSuchFile)
        return QStringLiteral("文件不存在");
    if (error.kind() == FileError::Kind::notRegularFile || error.systemCode() == EISDIR)
        return QStringLiteral("不是音频文件");
    if (error.systemCode() == EACCES || error.systemCode() == EPERM)
        return QStringLiteral("没有读取该文件的权限");
    return error.message();
}

} // namespace

void QtAudioPlaybackEngine::open(const QString &filePath, QObject *context, Opened done)
{
    std::unique_ptr<QFile> file;
    QString problem;
    try {
        file = MediaFileGate::shared().openDevice(filePath);
        if (file->size() == 0)
            problem = QStringLiteral("文件是空的");
    } catch (const FileError &error) {
        problem = refusalReason(error);
    }
    if (!problem.isEmpty()) {
        QTimer::singleShot(0, context, [done = std::move(done), problem] { done(nullptr, problem); });
        return;
    }
    new PendingLoad(filePath, std::move(file), context, std::move(done));
}
