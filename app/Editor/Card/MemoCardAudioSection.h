#pragma once

#include "Editor/Card/AttachmentDownloader.h"
#include "Editor/Card/MemoCardAudioActions.h"
#include "Editor/Card/MemoCardReadAloud.h"
#include "Editor/Media/AudioPlayerViewModel.h"

#include <QList>
#include <QWidget>

class AudioPlayerView;
class MemoCardModel;

// The card's audio: one row per audio attachment over the card's one player, and the
// "语音合成中…" row while a read-aloud runs. Made by the card only once it has audio or
// reads aloud; the player it holds makes a playback only on the first play.
class MemoCardAudioSection : public QWidget {
    Q_OBJECT
public:
    MemoCardAudioSection(MemoCardModel *card, TimerKit::Scheduler scheduler, QWidget *parent = nullptr);

    // Rebuilds the rows from the card's memo and state.
    void refresh();
    // Whether the card shows the section: audio attachments or a read-aloud under way.
    static bool isShown(const MemoCardModel &card);

    AudioPlayerViewModel &player() { return m_player; }
    MemoCardAudioActions &actions() { return m_actions; }
    MemoCardReadAloud &readAloud() { return m_readAloud; }
    // The rows shown, in attachment order.
    QList<AudioPlayerView *> rows() const;
    QWidget *synthesisRow() const { return m_synthesis; }

Q_SIGNALS:
    // A transcript was copied.
    void copied();

private:
    AudioPlayerView::Actions rowActions();

    MemoCardModel *m_card;
    AudioPlayerViewModel m_player;
    MemoCardAudioActions m_actions;
    MemoCardReadAloud m_readAloud;
    AttachmentDownloader m_downloader;
    QList<AudioPlayerView *> m_rows;
    QWidget *m_synthesis = nullptr;
};
