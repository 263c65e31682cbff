#include "Editor/Card/MemoCardView.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/ScrollActivityTracker.h"
#include "Core/Ui/AttachmentPicker.h"
#include "DesignSystem/CardShadowModifier.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/Card/CardShadowPixmap.h"
#include "Editor/Card/CopiedToast.h"
#include "Editor/Card/CopiedToastView.h"
#include "Editor/Card/MemoCardAttachmentGrid.h"
#include "Editor/Card/MemoCardAudioSection.h"
#include "Editor/Card/MemoCardBody.h"
#include "Editor/Card/MemoCardDatePopover.h"
#include "Editor/Card/MemoCardHandOffs.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardSearchBanner.h"
#include "Editor/Card/MemoCardSearchBar.h"
#include "Editor/Card/MemoCardSheet.h"
#include "Editor/Card/MemoCardTagRow.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Sharing/MemoCopyExportActions.h"
#include "Editor/Sharing/MemoImageExporter.h"
#include "Editor/Sharing/MemoShareCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHideEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Room around the card for its hovered shadow and lift.
const QMargins shadowGutter(8, 7, 8, 11);

// Widgets whose own double click must not open the editor.
bool keepsItsDoubleClick(const QObject *object)
{
    return qobject_cast<const QAbstractButton *>(object) || qobject_cast<const QLineEdit *>(object)
        || qobject_cast<const QMenu *>(object) || qobject_cast<const AttachmentCardView *>(object);
}

} // namespace

MemoCardView::MemoCardView(const MemoCardInputs &inputs, QWidget *parent, TimerKit::Scheduler scheduler)
    : MemoCardWidget(parent), m_scheduler(scheduler), m_model(scheduler), m_lift(new DSMotion(this))
{
    // Only the band along the edges changes as the card lifts: its shadow, outline and the
    // slight growth; the rows inside are not repainted.
    m_lift->setRepaintsOwner(false);
    connect(m_lift, &DSMotion::valueChanged, this, [this] {
        const QRect inside = cardRect().toAlignedRect().adjusted(10, 10, -10, -10);
        update(QRegion(rect()) - QRegion(inside));
    });
    m_model.setInputs(inputs);
    setContentsMargins(shadowGutter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);

    m_header = new MemoCardHeader(&m_model, this);
    m_layout->addWidget(m_header);

    m_hiddenNotice = new PlainLabel(QStringLiteral("内容已隐藏"), DS::Fonts::ui(11), &DS::Colors::tertiaryText, this);
    m_hiddenNotice->setAlignment(Qt::AlignCenter);
    // Wrapping makes its height follow the width like the body's, so that layouts asking
    // the card's layout for a height for a width get one for a hidden memo too.
    m_hiddenNotice->setWordWrap(true);
    m_hiddenNotice->setContentsMargins(0, 2, 0, 2);
    m_layout->addWidget(m_hiddenNotice);

    m_body = new MemoCardBody(&m_model, this);
    m_layout->addWidget(m_body);

    // One shortcut per card, enabled only on the hovered, expanded card: Qt treats equal
    // enabled shortcuts of one window as ambiguous and would fire none.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, &m_model, &MemoCardModel::collapseBody);

    connect(&m_model, &MemoCardModel::changed, this, &MemoCardView::refresh);
    connect(&m_model, &MemoCardModel::sharingRequested, this, &MemoCardView::runSharing);
    connect(&m_model, &MemoCardModel::attachPickerRequested, this, &MemoCardView::openAttachPicker);
    connect(&m_model, &MemoCardModel::readAloudRequested, this, [this] { ensureAudioSection()->readAloud().start(); });
    connect(&m_model, &MemoCardModel::memoSearchFocusRequested, this, [this] {
        if (m_searchBar)
            m_searchBar->focusField();
    });
    connect(&m_model, &MemoCardModel::memoReplaced, this, [this] {
        if (m_tagRow)
            m_tagRow->editor().reset();
    });
    connect(m_header, &MemoCardHeader::dateClicked, this, &MemoCardView::openDatePicker);
    NotificationCenter::shared().observe(ScrollActivityTracker::didStopNotification, this, [this](const Notification &) {
        m_model.scrollDidStop(isMouseInsideCard());
        // A card that slid under the pointer was never entered as far as Qt knows, so Qt will
        // not tell it when the pointer leaves.
        if (m_model.isHovering())
            m_pointerLeaveWatch.start();
    });
    refresh();
    watchDoubleClicks(this);
}

MemoCardView::~MemoCardView() = default;

MemoCardFactory MemoCardView::factory(MemoCardPresenters presenters)
{
    return [presenters](const MemoCardInputs &inputs, QWidget *parent) -> MemoCardWidget * {
        auto *card = new MemoCardView(inputs, parent);
        card->setPresenters(presenters);
        return card;
    };
}

void MemoCardView::setInputs(const MemoCardInputs &inputs)
{
    m_model.setInputs(inputs);
}

void MemoCardView::setPresenters(const MemoCardPresenters &presenters)
{
    m_presenters = presenters;
    m_model.setPresenters(bool(presenters.focusEditor), bool(presenters.rewriteChat));
}

void MemoCardView::refresh()
{
    // Measuring lays the body out, so a card not yet shown skips it and simply asks again.
    const bool measure = isVisible();
    const int heightBefore = measure ? heightForWidth(width()) : 0;
    followUnfolding();
    followHover();
    m_header->refresh();
    refreshSections();
    m_escape->setEnabled(m_model.isHovering() && m_model.isBodyExpanded());
    refreshSheets();
    update();
    if (!measure || heightForWidth(width()) != heightBefore)
        updateGeometry();
}

void MemoCardView::followHover()
{
    m_lift->animateTo(m_model.isHovering() ? 1.0 : 0.0, DS::Anims::hover());
}

void MemoCardView::followUnfolding()
{
    // Expanding or folding the body and its kept original text fades the card from its old
    // look to the new one, laid out at once.
    const bool expanded = m_model.isBodyExpanded();
    const bool original = m_model.showOriginalText();
    if (expanded != m_shownExpanded || original != m_shownOriginal)
        DSTransitionOverlay::crossFade(this, DS::Anims::expand());
    m_shownExpanded = expanded;
    m_shownOriginal = original;
}

qreal MemoCardView::liftProgress() const
{
    return m_lift->value();
}

void MemoCardView::refreshSections()
{
    const bool hidden = m_model.isHidden();
    m_hiddenNotice->setVisible(hidden);

    const bool banner = !hidden && m_model.showsSearchBanner();
    if (banner && !m_banner) {
        m_banner = new MemoCardSearchBanner(&m_model, this);
        m_layout->insertWidget(m_layout->indexOf(m_body), m_banner);
        watchDoubleClicks(m_banner);
    }
    // Sections a hidden memo leaves out go with the focus kept in the card's place: a memo
    // hidden by another hand (a version restored) hands no key to a control elsewhere.
    if (m_banner) {
        DSFocusKeeper::setVisible(*m_banner, banner);
        if (banner)
            m_banner->refresh();
    }

    const bool searchBar = !hidden && m_model.showMemoSearch();
    if (searchBar && !m_searchBar) {
        m_searchBar = new MemoCardSearchBar(&m_model, this);
        m_searchBar->hide();
        m_layout->insertWidget(m_layout->indexOf(m_body), m_searchBar);
        watchDoubleClicks(m_searchBar);
    }
    if (m_searchBar) {
        // The bar moves in from the top with a fade, and out again.
        const QPointF fromAbove(0, -m_searchBar->sizeHint().height());
        if (!searchBar && m_shownSearchBar)
            DSTransitionOverlay::leave(this, {{m_searchBar, fromAbove, {}}}, DS::Anims::hover());
        // Closed by its cross or the toolbar while its field has the focus: the focus stays
        // in its place.
        DSFocusKeeper::setVisible(*m_searchBar, searchBar);
        if (searchBar)
            m_searchBar->refresh();
        if (searchBar && !m_shownSearchBar && isVisible()) {
            DSTransitionOverlay::enter(this, DS::Colors::cardBackground(), {{m_searchBar, fromAbove, {}}},
                                       DS::Anims::hover());
        }
    }
    m_shownSearchBar = searchBar;

    DSFocusKeeper::setVisible(*m_body, !hidden);
    if (!hidden)
        m_body->refresh();

    const bool audio = !hidden && MemoCardAudioSection::isShown(m_model);
    if (audio)
        ensureAudioSection();
    if (m_audio) {
        // Gone with the last recording, whose remove button may hold the focus.
        DSFocusKeeper::setVisible(*m_audio, audio);
        if (audio)
            m_audio->refresh();
    }

    const bool grid = !hidden && !m_model.otherFiles().isEmpty();
    if (grid && !m_grid) {
        m_grid = new MemoCardAttachmentGrid(&m_model, this);
        m_layout->insertWidget(m_tagRow ? m_layout->indexOf(m_tagRow) : m_layout->count(), m_grid);
        watchDoubleClicks(m_grid);
    }
    if (m_grid) {
        DSFocusKeeper::setVisible(*m_grid, grid);
        if (grid)
            m_grid->refresh();
    }

    const bool tagRow = !hidden && m_model.showsTagRow();
    if (tagRow && !m_tagRow) {
        m_tagRow = new MemoCardTagRow(this);
        m_layout->addWidget(m_tagRow);
        connect(m_tagRow, &MemoCardTagRow::countClicked, &m_model, &MemoCardModel::toggleSeriesNumber);
        connect(&m_tagRow->editor(), &MemoCardTagEditor::openChanged, &m_model, &MemoCardModel::setTagEditorOpen);
        watchDoubleClicks(m_tagRow);
    }
    if (m_tagRow) {
        DSFocusKeeper::setVisible(*m_tagRow, tagRow);
        const MemoCardInputs &in = inputs();
        m_tagRow->editor().setMemo(in.memo, in.callbacks.onTagClick, in.callbacks.onUpdate);
        MemoCardTagRow::Content content;
        content.visibleTags = m_model.visibleTags();
        content.count = m_model.meaningfulCount();
        content.seriesNumber = in.seriesNumber;
        content.showsSeriesNumber = m_model.showsSeriesNumber();
        content.countFaded = m_model.isSeriesNumberFading();
        content.tagColors = in.tagColors;
        content.tagFontSize = in.displayConfig.tagFontSize;
        m_tagRow->setContent(content);
    }
}

void MemoCardView::refreshSheets()
{
    if (m_model.showFocusEditor() && m_presenters.focusEditor && !(m_editorSheet && m_editorSheet->isOpen())) {
        if (!m_editorSheet) {
            m_editorSheet = new MemoCardSheet(this);
            connect(m_editorSheet, &MemoCardSheet::dismissed, &m_model, &MemoCardModel::focusEditorClosed);
        }
        const FocusEditorRequest request =
            MemoCardHandOffs::focusEditorRequest(inputs(), [model = &m_model] { model->focusEditorClosed(); });
        m_editorSheet->open(
            this, [factory = m_presenters.focusEditor, request](QWidget *parent) { return factory(request, parent); });
        if (!m_editorSheet->isOpen())
            m_model.focusEditorClosed();
    } else if (!m_model.showFocusEditor() && m_editorSheet && m_editorSheet->isOpen()) {
        m_editorSheet->close();
    }

    if (m_model.showBeautifyChat() && m_presenters.rewriteChat && !(m_rewriteSheet && m_rewriteSheet->isOpen())) {
        if (!m_rewriteSheet) {
            m_rewriteSheet = new MemoCardSheet(this);
            connect(m_rewriteSheet, &MemoCardSheet::dismissed, &m_model, &MemoCardModel::beautifyChatClosed);
        }
        const std::optional<RewriteChatRequest> request =
            MemoCardHandOffs::rewriteChatRequest(inputs(), [model = &m_model] { model->beautifyChatClosed(); });
        if (request)
            m_rewriteSheet->open(this, [factory = m_presenters.rewriteChat, request = *request](QWidget *parent) {
                return factory(request, parent);
            });
        if (!m_rewriteSheet->isOpen())
            m_model.beautifyChatClosed();
    } else if (!m_model.showBeautifyChat() && m_rewriteSheet && m_rewriteSheet->isOpen()) {
        m_rewriteSheet->close();
    }
}

void MemoCardView::runSharing(MemoCardAction action)
{
    if (action == MemoCardAction::share) {
        openShareCard();
        return;
    }
    const MemoCardInputs &in = inputs();
    if (action == MemoCardAction::exportImageCard || action == MemoCardAction::exportImagePoster) {
        MemoImageExporter::exportImage(
            in.memo, in.date, action == MemoCardAction::exportImageCard ? MemoImageStyle::card : MemoImageStyle::poster,
            in.displayConfig, this, in.callbacks.onError);
        return;
    }
    MemoCopyExportActions::Subject subject;
    subject.memo = in.memo;
    subject.date = in.date;
    subject.attachmentManager = in.attachmentManager;
    subject.window = window();
    subject.onError = in.callbacks.onError;
    subject.onCopied = [self = QPointer<MemoCardView>(this)] {
        if (self)
            self->showCopied();
    };
    // Made per action: its copy folder is only looked up when a copy is made.
    const MemoCopyExportActions actions;
    switch (action) {
    case MemoCardAction::copyBody: actions.copyBody(subject); break;
    case MemoCardAction::copyMarkdownDocument: actions.copyMarkdownDocument(subject); break;
    case MemoCardAction::exportHTML: actions.exportAsHTML(subject); break;
    case MemoCardAction::exportMarkdown: actions.exportAsMarkdown(subject); break;
    default: break;
    }
}

void MemoCardView::openShareCard()
{
    // At the toolbar's button that asked for it; the card owns it, as the toolbar may be
    // rebuilt meanwhile.
    QWidget *anchor = m_header->toolbar() ? m_header->toolbar()->button(MemoCardAction::share) : nullptr;
    MemoShareCard *card = MemoShareCard::open(inputs().memo, inputs().date, anchor ? anchor : this, this);
    if (!card) {
        m_model.shareCardClosed(isMouseInsideCard());
        return;
    }
    // Closed, not destroyed: a card being destroyed takes its share card with it and must
    // not be called back then.
    connect(card, &MemoShareCard::closed, this, [this] { m_model.shareCardClosed(isMouseInsideCard()); });
}

void MemoCardView::openAttachPicker()
{
    QStringList paths;
    for (const QUrl &url : AttachmentPicker::showPicker(false, window()))
        paths.append(url.toLocalFile());
    m_model.importAttachments(paths);
}

void MemoCardView::openDatePicker()
{
    m_model.openDatePicker();
    if (m_datePopover)
        return;
    QPointer<MemoCardView> self(this);
    m_datePopover = MemoCardDatePopover::open(
        m_header->dateButton(), m_model.pendingDate(),
        [self](const QDate &day) {
            if (self)
                self->m_model.confirmDatePicker(day);
        },
        [self] {
            if (self)
                self->m_model.cancelDatePicker();
        });
}

MemoCardAudioSection *MemoCardView::ensureAudioSection()
{
    if (!m_audio) {
        m_audio = new MemoCardAudioSection(&m_model, m_scheduler, this);
        // Right under the header (and the notice of a hidden memo, which never shows with it):
        // above the search rows and the body.
        m_layout->insertWidget(m_layout->indexOf(m_hiddenNotice) + 1, m_audio);
        connect(m_audio, &MemoCardAudioSection::copied, this, &MemoCardView::showCopied);
        watchDoubleClicks(m_audio);
    }
    return m_audio;
}

void MemoCardView::showCopied()
{
    if (!m_toast) {
        m_toast = new CopiedToast(m_scheduler, this);
        m_toastView = new CopiedToastView(m_toast, this);
    }
    m_toast->show();
}

bool MemoCardView::isMouseInsideCard() const
{
    // Only the active window counts, as only it follows the pointer; and only where the card
    // is seen: not while hidden for reuse, nor where the feed clips it or a window lies over it.
    if (!isVisible() || !window() || QApplication::activeWindow() != window())
        return false;
    const QPoint pointer = QCursor::pos();
    QWidget *under = QApplication::widgetAt(pointer);
    if (under != this && !isAncestorOf(under))
        return false;
    return cardRect().contains(QPointF(mapFromGlobal(pointer)));
}

QRectF MemoCardView::cardRect() const
{
    return QRectF(contentsRect());
}

int MemoCardView::heightForWidth(int width) const
{
    // A hidden memo's rows do not depend on the width, and the layout then answers -1.
    return m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width) : m_layout->totalSizeHint().height();
}

QSize MemoCardView::sizeHint() const
{
    const QSize hint = MemoCardWidget::sizeHint();
    return QSize(hint.width(), heightForWidth(std::max(hint.width(), 320)));
}

void MemoCardView::paintEvent(QPaintEvent *event)
{
    // The lift, as far as it has gone: a little larger around the centre and raised, the
    // resting shadow giving way to the hovered one.
    const qreal lift = liftProgress();
    const CardShadowModifier resting(false);
    const CardShadowModifier lifted(true);
    const qreal scale = DSMotion::mix(resting.scale(), lifted.scale(), lift);
    QRectF shape = cardRect();
    const QPointF centre = shape.center();
    shape = QRectF(centre.x() - shape.width() * scale / 2, centre.y() - shape.height() * scale / 2,
                   shape.width() * scale, shape.height() * scale)
                .translated(0, DSMotion::mix(resting.yOffset(), lifted.yOffset(), lift));
    // A card unfolded over a long body is far taller than the window: its shape and shadow are
    // drawn only near what is exposed, cut far enough beyond it that the cut ends, rounded like
    // the real ones, stay out of sight.
    const qreal reach = CardShadowPixmap::topReach(true) + CardShadowPixmap::bottomReach(true)
        + 2 * CardShadowModifier::cornerRadius + 2;
    shape.setTop(std::max(shape.top(), event->rect().top() - reach));
    shape.setBottom(std::min(shape.bottom(), event->rect().bottom() + 1 + reach));

    QPainter painter(this);
    // The shadow's pieces meet without seams only on whole pixels.
    const QRectF shadowShape(QPointF(qRound(shape.left()), qRound(shape.top())),
                             QPointF(qRound(shape.right()), qRound(shape.bottom())));
    if (lift < 1) {
        painter.setOpacity(1 - lift);
        CardShadowPixmap::paint(painter, shadowShape, false, devicePixelRatioF());
    }
    if (lift > 0) {
        painter.setOpacity(lift);
        CardShadowPixmap::paint(painter, shadowShape, true, devicePixelRatioF());
    }
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::cardBackground());
    painter.drawRoundedRect(shape, CardShadowModifier::cornerRadius, CardShadowModifier::cornerRadius);
    const qreal line = DSMotion::mix(resting.outlineWidth(), lifted.outlineWidth(), lift);
    // The outline lies wholly on the card's fill, so it is drawn in the opaque colour it shows
    // as there: a translucent outline down a tall card is handed to Qt's pool threads.
    const QColor outline = DSMotion::mix(resting.outlineColor(), lifted.outlineColor(), lift);
    painter.setPen(QPen(DS::Colors::laidOver(outline, DS::Colors::cardBackground()), line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(line / 2, line / 2, -line / 2, -line / 2), CardShadowModifier::cornerRadius,
                            CardShadowModifier::cornerRadius);
}

void MemoCardView::hideEvent(QHideEvent *event)
{
    MemoCardWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // The card left the feed (scrolled away, kept for reuse, or the feed gave way to another
    // view): its sound stops and it no longer hovers.
    if (m_audio)
        m_audio->player().stop();
    if (m_model.isTTSSynthesizing())
        m_model.setTTSSynthesizing(false);
    m_pointerLeaveWatch.stop();
    m_model.pointerMoved(false);
}

void MemoCardView::enterEvent(QEnterEvent *event)
{
    m_model.pointerMoved(true);
    MemoCardWidget::enterEvent(event);
}

void MemoCardView::leaveEvent(QEvent *event)
{
    pointerLeft();
    MemoCardWidget::leaveEvent(event);
}

void MemoCardView::pointerLeft()
{
    m_pointerLeaveWatch.stop();
    // An open "more" menu takes the pointer without the user leaving the card; hover is
    // tested again when it closes.
    MemoCardToolbar *toolbar = m_header->toolbar();
    if (toolbar && toolbar->moreMenu() && toolbar->moreMenu()->isVisible()) {
        connect(
            toolbar->moreMenu(), &QMenu::aboutToHide, this, [this] { m_model.pointerMoved(isMouseInsideCard()); },
            Qt::SingleShotConnection);
    } else {
        m_model.pointerMoved(false);
    }
}

void MemoCardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_model.canEdit()) {
        m_model.openFocusEditor();
        return;
    }
    MemoCardWidget::mouseDoubleClickEvent(event);
}

void MemoCardView::watchDoubleClicks(QWidget *widget)
{
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
    if (widget != this)
        widget->installEventFilter(this);
}

bool MemoCardView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Rows made later (toolbar, chips) are watched too.
        auto *added = static_cast<QChildEvent *>(event)->child();
        if (added->isWidgetType() && !qobject_cast<QMenu *>(added))
            added->installEventFilter(this);
    } else if (event->type() == QEvent::MouseButtonDblClick && !keepsItsDoubleClick(watched)
               && static_cast<QWidget *>(watched)->window() == window()
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_model.canEdit()) {
        m_model.openFocusEditor();
        return true;
    }
    return MemoCardWidget::eventFilter(watched, event);
}
