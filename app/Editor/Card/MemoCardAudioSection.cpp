/*
 * Shows a card's recordings as a column of player rows that share one player, with a synthesis row
 * below them while speech is being made. The constructor only wires the player, the actions and
 * the read-aloud to the card; refresh() then makes the widgets match the model, and runs again
 * whenever the actions report a change. Rows are added but not destroyed by refresh(), so the row
 * list can be longer than the attachment list, and the surplus stays hidden.
 */
#include "Editor/Card/MemoCardAudioSection.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Media/AttachmentOpener.h"
#include "Editor/Media/AudioPlayerView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// "语音合成中…" with a turning ring, on the accent tint of the audio rows.
class SynthesisRow final : public QWidget {
public:
    explicit SynthesisRow(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        row->addWidget(new DSSpinner(12, this, &DS::Colors::secondaryText));
        m_label = new QLabel(QStringLiteral("语音合成中…"), this);
        m_label->setFont(DS::Fonts::ui(11));
        // HexArgb keeps the colour's alpha, which the default name() format would drop.
        DSThemeChange::setStyleSheet(*m_label, [] {
            return QStringLiteral("color: %1;").arg(DS::Colors::secondaryText().name(QColor::HexArgb));
        });
        row->addWidget(m_label);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::withOpacity(DS::Colors::accent(), 0.10));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QLabel *m_label;
};

} // namespace

// m_player is handed to m_actions and m_readAloud as they are built, so it must stay declared
// ahead of both in the header.
MemoCardAudioSection::MemoCardAudioSection(MemoCardModel *card, TimerKit::Scheduler scheduler, QWidget *parent)
    : QWidget(parent), m_card(card), m_player(std::move(scheduler)), m_actions(*card, m_player),
      m_readAloud(*card, m_player)
{
    // The rows are sections of the card's column and keep its spacing.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The host's callback is looked up when an error arrives, not now, so the one in the inputs at
    // that moment gets it; with none set the message is dropped.
    m_player.onError = [this](const QString &message) {
        if (m_card->inputs().callbacks.onError)
            m_card->inputs().callbacks.onError(message);
    };
    connect(&m_actions, &MemoCardAudioActions::changed, this, &MemoCardAudioSection::refresh);
    connect(&m_actions, &MemoCardAudioActions::copied, this, &MemoCardAudioSection::copied);
    connect(m_card, &MemoCardModel::memoReplaced, this, [this] {
        m_player.stop();
        m_actions.reset();
        m_readAloud.reset();
    });
    NotificationCenter::shared().observe(NotificationNames::stopZaveloAudioPlayback, this,
                                         [this](const Notification &) { m_player.stop(); });
}

// Static, so that the question can be answered before a section exists.
bool MemoCardAudioSection::isShown(const MemoCardModel &card)
{
    return !card.audioFiles().isEmpty() || card.isTTSSynthesizing();
}

QList<AudioPlayerView *> MemoCardAudioSection::rows() const
{
    // Leaves out the hidden surplus: with three rows made and two recordings left, the third row
    // is cut off.
    return m_rows.mid(0, m_card->audioFiles().size());
}

AudioPlayerView::Actions MemoCardAudioSection::rowActions()
{
    AudioPlayerView::Actions actions;
    actions.onDownload = [this](const QString &name) { m_downloader.download(m_card->inputs(), name, window()); };
    actions.onCopyTranscript = [this](const QString &name) { m_actions.copyTranscript(name); };
    actions.onRemove = [this](const QString &name) { m_actions.removeAudio(name); };
    // Without an offer the action stays empty. refresh() asks again each time, so the rows follow
    // a change in the offer.
    if (m_actions.offersTranscription())
        actions.onRetranscribe = [this](const QString &name) { m_actions.retranscribe(name); };
    actions.onReveal = [](const QString &path) { AttachmentOpener::reveal(path); };
    return actions;
}

void MemoCardAudioSection::refresh()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    const QStringList &files = m_card->audioFiles();
    // The insert index equals the number of rows, which puts a new one after them but before the
    // synthesis row: with two rows and the synthesis row at 2, the third goes in at 2 and pushes
    // that row to 3.
    while (m_rows.size() < files.size()) {
        auto *row = new AudioPlayerView(&m_player, this);
        column->insertWidget(int(m_rows.size()), row);
        m_rows.append(row);
    }
    const AudioPlayerView::Actions actions = rowActions();
    // Rows are matched to files by position. When b is removed from a, b, c, row 1 changes from b
    // to c and row 2 is hidden.
    for (int i = 0; i < m_rows.size(); ++i) {
        AudioPlayerView *row = m_rows[i];
        const bool used = i < files.size();
        if (used) {
            // A row that shows another recording now (the one above it was removed) is
            // another control: the focus on its buttons stays in its place, never aimed at
            // that recording.
            if (row->content().filename != files[i])
                DSFocusKeeper::replace(*row, *row);
            // Must follow the comparison above, which needs the name the row showed until now.
            row->setContent(m_actions.rowContent(files[i]), actions);
        }
        // A removed recording's row goes with the focus of its remove button kept in place.
        DSFocusKeeper::setVisible(*row, used);
    }
    const bool synthesizing = m_card->isTTSSynthesizing();
    if (synthesizing && !m_synthesis) {
        m_synthesis = new SynthesisRow(this);
        column->addWidget(m_synthesis);
    }
    if (m_synthesis)
        m_synthesis->setVisible(synthesizing);
}
