#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Editor/Sharing/MemoImageContent.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class DSButton;
class DSSpinner;
class MemoShareCardModel;
class PlainLabel;
class QDate;
class QScrollArea;
class ShareCardCopiedLabel;
class ShareCardPreview;
struct Memo;

// The small panel that shows a memo as a poster image and copies that image. It renders
// each time it is shown; until an image exists it shows progress (or that the rendering
// failed) and copying is disabled.
class MemoShareCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int cardWidth = 360;
    static constexpr int previewMaximumHeight = 460;
    static constexpr qreal previewWidth = 340;

    explicit MemoShareCard(const MemoImageContent &content,
                           TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(), QWidget *parent = nullptr);

    // The share card of a memo as its card shows it (the body without the text kept from
    // before an AI rewrite), popped up at `anchor` and owned by `owner`; it deletes itself
    // once closed.
    static MemoShareCard *open(const Memo &memo, const QDate &date, QWidget *anchor, QWidget *owner);

    // Shows the card as a popup centred below `anchor` or above it (DSPopupPlacement), on the
    // screen and inside the anchor's window, also when the card grows.
    void showAnchored(QWidget *anchor);
    // Called when the close button is pressed, before the card closes.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    MemoShareCardModel &model() { return *m_model; }
    DSButton *copyButton() const { return m_copyButton; }
    ShareCardCopiedLabel *copiedIndicator() const { return m_copied; }
    PlainLabel *statusLabel() const { return m_status; }
    DSSpinner *progress() const { return m_progress; }
    QScrollArea *previewArea() const { return m_previewArea; }
    ShareCardPreview *preview() const { return m_preview; }

Q_SIGNALS:
    // The card was closed (its button, a click outside, Escape); not sent when its owner
    // deletes it.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeTitleRow();
    QWidget *makeWaitingPanel();
    QWidget *makePreviewArea();
    QWidget *makeActionRow();
    void refresh();

    MemoShareCardModel *m_model;
    std::function<void()> m_onClose;
    QPointer<QWidget> m_anchor;
    QWidget *m_waiting = nullptr;
    DSSpinner *m_progress = nullptr;
    PlainLabel *m_status = nullptr;
    QScrollArea *m_previewArea = nullptr;
    ShareCardPreview *m_preview = nullptr;
    ShareCardCopiedLabel *m_copied = nullptr;
    DSButton *m_copyButton = nullptr;
};
