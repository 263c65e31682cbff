#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QWidget>
#include <functional>
#include <optional>

class AudioPlayerViewModel;
class AudioTranscriptText;
class DSButton;
class DSSpinner;
class QLabel;
class QMenu;
class QSlider;

// One audio attachment as a row: play/pause, position slider, time, name and size, the
// download, copy-transcript, transcribe and remove buttons, a context menu, and under it
// the transcript. It keeps no playback state: what it shows comes from the card's shared
// player model when its file is the current one, and idle values otherwise.
class AudioPlayerView : public QWidget {
    Q_OBJECT
public:
    using NameAction = std::function<void(const QString &filename)>;

    struct Content {
        QString filename;
        // Empty when the name is not a safe stored name: the file counts as missing.
        QString filePath;
        QString displayName;
        std::optional<QString> fileSizeLabel;
        std::optional<AudioTranscript> transcript;
        bool isTranscribing = false;
    };

    struct Actions {
        NameAction onDownload;
        NameAction onCopyTranscript;
        NameAction onRemove;
        // Without it there is no transcribe button.
        NameAction onRetranscribe;
        // Shows the file in the file manager.
        std::function<void(const QString &filePath)> onReveal;
    };

    explicit AudioPlayerView(AudioPlayerViewModel *player, QWidget *parent = nullptr);

    void setContent(const Content &content, const Actions &actions);
    const Content &content() const { return m_content; }
    bool isActive() const;

    DSButton *playButton() const { return m_play; }
    QSlider *slider() const { return m_slider; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *nameLabel() const { return m_name; }
    DSButton *downloadButton() const { return m_download; }
    DSButton *copyButton() const { return m_copy; }
    // Null while the row offers no transcription.
    DSButton *transcribeButton() const { return m_actions.onRetranscribe ? m_transcribe : nullptr; }
    DSButton *removeButton() const { return m_remove; }
    // Null while no transcript shows.
    AudioTranscriptText *transcriptText() const;
    // The context menu's entries, as shown.
    QMenu *buildContextMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshPlayback();
    void refreshContent();
    void userMovedSlider();

    AudioPlayerViewModel *m_player;
    Content m_content;
    Actions m_actions;
    DSButton *m_play;
    QSlider *m_slider;
    QLabel *m_time;
    QLabel *m_name;
    DSButton *m_download;
    DSButton *m_copy;
    DSButton *m_transcribe;
    DSSpinner *m_transcribing;
    DSButton *m_remove;
    AudioTranscriptText *m_transcript = nullptr;
    bool m_settingSlider = false;
};
