#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Editor/Card/MemoCardAction.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoCardPresenters.h"
#include "Editor/Card/MemoCardWidget.h"
#include "Editor/Card/PointerLeaveWatch.h"

#include <QPointer>

class CopiedToast;
class DSMotion;
class CopiedToastView;
class MemoCardAttachmentGrid;
class MemoCardAudioSection;
class MemoCardBody;
class MemoCardHeader;
class MemoCardSearchBanner;
class MemoCardSearchBar;
class MemoCardSheet;
class MemoCardTagRow;
class PlainLabel;
class QShortcut;
class QVBoxLayout;

// One memo of the day feed as a card: the header, then either the hidden-content notice or
// the audio rows with the read-aloud progress, the search banner, the in-memo search bar,
// the body, the attachment grid and the tag row, over a rounded
// background whose shadow deepens while the pointer rests on the card (the lift eases in and
// out; the card's own widgets stay where they are). A thin view over
// MemoCardModel; building it reads no file and starts no timer, and everything that only
// some cards need (toolbar, menu, search rows, toast, sheets, popups) is made on first use.
class MemoCardView : public MemoCardWidget {
    Q_OBJECT
public:
    explicit MemoCardView(const MemoCardInputs &inputs, QWidget *parent = nullptr,
                          TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler());
    ~MemoCardView() override;

    // The factory the feed builds its cards with.
    static MemoCardFactory factory(MemoCardPresenters presenters = {});

    const MemoCardInputs &inputs() const override { return m_model.inputs(); }
    void setInputs(const MemoCardInputs &inputs) override;
    void setPresenters(const MemoCardPresenters &presenters);

    MemoCardModel &model() { return m_model; }
    MemoCardHeader *header() const { return m_header; }
    MemoCardBody *body() const { return m_body; }
    PlainLabel *hiddenNotice() const { return m_hiddenNotice; }
    MemoCardSearchBanner *searchBanner() const { return m_banner; }
    MemoCardSearchBar *searchBar() const { return m_searchBar; }
    MemoCardTagRow *tagRow() const { return m_tagRow; }
    // Null until the card first has audio or reads aloud.
    MemoCardAudioSection *audioSection() const { return m_audio; }
    // Null until the card first has a non-audio attachment.
    MemoCardAttachmentGrid *attachmentGrid() const { return m_grid; }
    CopiedToast *toast() const { return m_toast; }
    QShortcut *escapeShortcut() const { return m_escape; }

    // Whether the pointer is over the card in the active window; false without one.
    bool isMouseInsideCard() const;
    // How far the hover lift has gone, 0 resting to 1 lifted.
    qreal liftProgress() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshSections();
    void refreshSheets();
    void watchDoubleClicks(QWidget *widget);
    void pointerLeft();
    void runSharing(MemoCardAction action);
    void openShareCard();
    void openAttachPicker();
    void openDatePicker();
    void showCopied();
    MemoCardAudioSection *ensureAudioSection();
    QRectF cardRect() const;
    void followHover();
    void followUnfolding();

    TimerKit::Scheduler m_scheduler;
    MemoCardModel m_model;
    MemoCardPresenters m_presenters;
    QVBoxLayout *m_layout;
    MemoCardHeader *m_header;
    PlainLabel *m_hiddenNotice;
    MemoCardSearchBanner *m_banner = nullptr;
    MemoCardSearchBar *m_searchBar = nullptr;
    MemoCardBody *m_body;
    MemoCardTagRow *m_tagRow = nullptr;
    MemoCardAudioSection *m_audio = nullptr;
    MemoCardAttachmentGrid *m_grid = nullptr;
    CopiedToast *m_toast = nullptr;
    CopiedToastView *m_toastView = nullptr;
    MemoCardSheet *m_editorSheet = nullptr;
    MemoCardSheet *m_rewriteSheet = nullptr;
    QPointer<QWidget> m_datePopover;
    QShortcut *m_escape;
    PointerLeaveWatch m_pointerLeaveWatch{[this] { return isMouseInsideCard(); }, [this] { pointerLeft(); }};
    DSMotion *m_lift;
    // What the body showed at the last refresh: a change of either fades the card.
    bool m_shownExpanded = false;
    bool m_shownOriginal = false;
    bool m_shownSearchBar = false;
};
