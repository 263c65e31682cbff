#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QWidget>
#include <optional>

class AudioTranscriptText;
class DSButton;
class FocusRemoveBadge;
class PlainLabel;
class QMenu;
class QSlider;

// One audio attachment of the focus editor: play or pause, its title with size, the
// editor's playback time, a download button, a seek slider and, when the file has one, its
// transcript with the playing segment marked; a remove button over its top corner. It
// shows what it is told and reports what the user asks for.
class FocusAudioCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int sliderSteps = 1000;

    explicit FocusAudioCell(const QString &name, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setTitle(const QString &title);
    // `progress` (0 to 1) shows only while this file plays; the time text is the editor's one
    // playback position and length, whichever file was loaded last.
    void setPlayback(bool playing, double progress, const QString &timeText);
    // A transcript whose isEmpty() holds is not shown; `currentTime` marks the playing segment.
    void setTranscript(const std::optional<AudioTranscript> &transcript, std::optional<double> currentTime);

    bool isPlaying() const { return m_playing; }
    DSButton *playButton() const { return m_play; }
    PlainLabel *titleLabel() const { return m_title; }
    PlainLabel *timeLabel() const { return m_time; }
    DSButton *downloadButton() const { return m_download; }
    QSlider *slider() const { return m_slider; }
    FocusRemoveBadge *removeButton() const { return m_remove; }
    AudioTranscriptText *transcriptText() const { return m_transcript; }
    QMenu *contextMenu();

Q_SIGNALS:
    void toggleRequested(const QString &name);
    void seekRequested(double fraction, const QString &name);
    void downloadRequested(const QString &name);
    void revealRequested(const QString &name);
    void removeRequested(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QRect panelRect() const;
    // The slider at the playback told last: its progress while this file plays, else 0.
    void showProgress();

    QString m_name;
    bool m_playing = false;
    double m_progress = 0;
    DSButton *m_play;
    PlainLabel *m_title;
    PlainLabel *m_time;
    DSButton *m_download;
    QSlider *m_slider;
    AudioTranscriptText *m_transcript;
    FocusRemoveBadge *m_remove;
    QMenu *m_menu = nullptr;
};
