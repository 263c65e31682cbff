#pragma once

#include "SpokenAudioFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

// The test sound server's microphone (scripts/with-audio-server.sh) fed, while this lives,
// from a null sink of its own rather than from the server's speaker: a recording hears what
// play() plays and silence, never a sound another test plays meanwhile. The microphone is a
// virtual source reading its master through one stream, which is moved onto the new sink's
// monitor and back.
class MicrophoneFeed {
public:
    // Any step that fails is added to the test; isConnected() tells whether all succeeded.
    MicrophoneFeed()
    {
        const std::optional<QByteArray> streams = pactl({"--format=json", "list", "source-outputs"});
        if (!streams)
            return;
        QList<QJsonObject> microphoneStreams;
        for (const QJsonValue &stream : QJsonDocument::fromJson(*streams).array()) {
            if (stream.toObject().value(QStringLiteral("driver")).toString()
                == QStringLiteral("module-virtual-source.c"))
                microphoneStreams.append(stream.toObject());
        }
        if (microphoneStreams.size() != 1) {
            ADD_FAILURE() << "the sound server has no single virtual source: " << streams->toStdString();
            return;
        }
        const QString stream = QString::number(microphoneStreams.first().value(QStringLiteral("index")).toInt());
        const QString master = QString::number(microphoneStreams.first().value(QStringLiteral("source")).toInt());
        const std::optional<QByteArray> module =
            pactl({"load-module", "module-null-sink", QStringLiteral("sink_name=") + m_sink});
        if (!module)
            return;
        m_module = QString::fromUtf8(*module).trimmed();
        if (!pactl({"move-source-output", stream, m_sink + QStringLiteral(".monitor")}))
            return;
        m_stream = stream;
        m_master = master;
    }

    // The stream goes back first: its source unloaded under it, the server would end it,
    // and the microphone with it.
    ~MicrophoneFeed()
    {
        if (!m_stream.isEmpty())
            pactl({"move-source-output", m_stream, m_master});
        if (!m_module.isEmpty())
            pactl({"unload-module", m_module});
    }

    MicrophoneFeed(const MicrophoneFeed &) = delete;
    MicrophoneFeed &operator=(const MicrophoneFeed &) = delete;

    bool isConnected() const { return !m_stream.isEmpty(); }

    // Plays `clip` into the feed to its end; paplay's `options` come first.
    bool play(const QString &clip, const QStringList &options = {}) const
    {
        return SpokenAudio::runTool(QStringLiteral("paplay"),
                                    options + QStringList{QStringLiteral("--device=") + m_sink, clip});
    }

private:
    static std::optional<QByteArray> pactl(const QStringList &arguments)
    {
        return SpokenAudio::toolOutput(QStringLiteral("pactl"), arguments);
    }

    const QString m_sink = QStringLiteral("zavelo_feed_") + QUuid::createUuid().toString(QUuid::Id128);
    QString m_module;
    // The microphone's stream and the source it read before, once moved.
    QString m_stream;
    QString m_master;
};
