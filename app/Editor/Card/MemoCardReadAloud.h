#pragma once

#include "AI/Records/TTSConfig.h"
#include "Editor/Card/MemoCardInputs.h"

#include <QObject>
#include <QString>

class AudioPlayerViewModel;
class MemoCardModel;

// Reads a card's memo aloud: the text without its kept pre-rewrite comment goes to the
// speech synthesiser, the MP3 it returns is imported into the memo's day, saved as a new
// audio attachment labelled with the voice, and played at once. The save is checked
// against the memo as it was when the read-aloud started; when it fails, the imported file
// goes to the attachment trash. One read-aloud at a time per card. Main thread.
class MemoCardReadAloud : public QObject {
    Q_OBJECT
public:
    MemoCardReadAloud(MemoCardModel &card, AudioPlayerViewModel &player, QObject *parent = nullptr);

    // Whether the card offers read-aloud: speech settings and a registered synthesiser.
    static bool isOffered(const MemoCardInputs &inputs);
    // The new attachment's description: the voice's short name + "：朗读笔记".
    static QString description(const TTSConfig::Voice &voice);

    // Starts a read-aloud unless one runs, the settings have no key or the text is empty.
    void start();
    // The card shows another memo: a read-aloud under way no longer touches this card's state.
    void reset() { ++m_generation; }

private:
    void finish(quint64 generation);

    MemoCardModel &m_card;
    AudioPlayerViewModel &m_player;
    quint64 m_generation = 0;
};
