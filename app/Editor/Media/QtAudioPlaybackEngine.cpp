#include "Editor/Media/QtAudioPlaybackEngine.h"

#include "Core/Extensions/Logger.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

class QtAudioPlayback final : public AudioPlayback {
public:
    QtAudioPlayback(QString filePath, QMediaPlayer *player) : m_filePath(std::move(filePath)), m_player(player) {}
    ~QtAudioPlayback() override
    {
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

private:
    QString m_filePath;
    QMediaPlayer *m_player;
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
    PendingLoad(const QString &filePath, QObject *context, AudioPlaybackEngine::Opened done)
        : QObject(context), m_filePath(filePath), m_done(std::move(done)), m_player(new QMediaPlayer(this))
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
        m_player->setSource(QUrl::fromLocalFile(filePath));
    }

private:
    void succeed()
    {
        if (m_answered)
            return;
        m_answered = true;
        QObject::disconnect(m_player, nullptr, this, nullptr);
        m_player->setParent(nullptr);
        auto playback = std::make_unique<QtAudioPlayback>(m_filePath, m_player);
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
    AudioPlaybackEngine::Opened m_done;
    QMediaPlayer *m_player;
    bool m_answered = false;
};

} // namespace

QString QtAudioPlaybackEngine::fileProblem(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.exists())
        return QStringLiteral("文件不存在");
    if (!info.isFile())
        return QStringLiteral("不是音频文件");
    if (!info.isReadable())
        return QStringLiteral("没有读取该文件的权限");
    if (info.size() == 0)
        return QStringLiteral("文件是空的");
    return {};
}

void QtAudioPlaybackEngine::open(const QString &filePath, QObject *context, Opened done)
{
    const QString problem = fileProblem(filePath);
    if (!problem.isEmpty()) {
        QTimer::singleShot(0, context, [done = std::move(done), problem] { done(nullptr, problem); });
        return;
    }
    new PendingLoad(filePath, context, std::move(done));
}
