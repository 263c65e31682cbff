/*
 * Holds the state of one memo card and derives from it and the inputs what the card shows: body
 * text, tags, search banner, toolbar and menu. Methods that change state typically return early
 * when nothing changes, then update the fields, derive what depends on them and call notify().
 * Edits to the memo itself go to the host's callbacks and show here only when setInputs() brings
 * the changed memo. A long body is shown from a quick first part while the whole is derived in the
 * background, and a generation number discards results that were overtaken.
 */
#include "Editor/Card/MemoCardModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/TextKit.h"
#include "Core/ScrollActivityTracker.h"
#include "Editor/Card/ActiveMemoBinding.h"
#include "Editor/Card/MemoCardReadAloud.h"
#include "Editor/Card/MemoCardText.h"
#include "Editor/Markdown/SearchSnippetKit.h"

namespace {

// Marks a memo as hidden. The leading underscore also keeps it out of the visible tags, which
// deriveAll() filters by that prefix.
const QString hiddenTag = QStringLiteral("_hidden");
// How long the series number stays in its fading state before the switch.
constexpr std::chrono::milliseconds seriesNumberSwitchDelay{100};

} // namespace

MemoCardModel::MemoCardModel(TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

// Content is not compared: after an edit of the body the card stays expanded, while the same memo
// moved to another day counts as a different one and resets the card.
bool MemoCardModel::isSameMemo(const MemoCardInputs &a, const MemoCardInputs &b)
{
    return a.date == b.date && a.memo.seqNumber == b.memo.seqNumber;
}

void MemoCardModel::setInputs(const MemoCardInputs &inputs)
{
    // Both comparisons need the old inputs, so they come before the assignment. m_hasInputs makes
    // the first call count as a replacement whatever the default values are.
    const bool sameMemo = m_hasInputs && isSameMemo(m_inputs, inputs);
    const bool seriesDefaultChanged =
        m_inputs.displayConfig.defaultShowsSeriesNumber != inputs.displayConfig.defaultShowsSeriesNumber;
    m_inputs = inputs;
    // For the same memo, only a change of the setting itself overrides what the user toggled on
    // this card; other updates leave the choice alone.
    if (!sameMemo)
        resetState();
    else if (seriesDefaultChanged)
        m_showsSeriesNumber = inputs.displayConfig.defaultShowsSeriesNumber;
    m_hasInputs = true;
    deriveAll();
    // Emitted after deriving, so listeners already read the new memo's values.
    if (!sameMemo)
        Q_EMIT memoReplaced();
    notify();
}

// Reads m_inputs, so the new inputs must be in place first. It sends no signal; setInputs()
// derives and notifies once afterwards.
void MemoCardModel::resetState()
{
    m_hovering = false;
    m_expanded = false;
    m_showOriginal = false;
    m_showMemoSearch = false;
    m_memoSearchQuery.clear();
    // A new card starts from the setting, not from "off" (which would drop the setting).
    m_showsSeriesNumber = m_inputs.displayConfig.defaultShowsSeriesNumber;
    m_seriesNumberFading = false;
    m_showTagEditor = false;
    m_showShareCard = false;
    m_showFocusEditor = false;
    m_showBeautifyChat = false;
    m_showDatePicker = false;
    m_pendingDate = m_inputs.date;
    m_ttsSynthesizing = false;
}

void MemoCardModel::setPresenters(bool focusEditor, bool rewriteChat)
{
    if (m_canEdit == focusEditor && m_canRewrite == rewriteChat)
        return;
    m_canEdit = focusEditor;
    m_canRewrite = rewriteChat;
    // The presenters decide only which actions are offered, so the body and tags need no new
    // derivation.
    deriveActions();
    notify();
}

// The order matters: deriveContent() reads the facts deriveBody() prepares, and deriveActions()
// reads m_hidden.
void MemoCardModel::deriveAll()
{
    const Memo &memo = m_inputs.memo;
    m_hidden = memo.tags.contains(hiddenTag);
    m_audioFiles.clear();
    m_otherFiles.clear();
    for (const QString &name : memo.attachments())
        (MemoCardText::isAudioAttachment(name) ? m_audioFiles : m_otherFiles).append(name);

    deriveBody();

    m_visibleTags.clear();
    for (const QString &tag : memo.tags)
        if (!tag.startsWith(u'_'))
            m_visibleTags.append(tag);

    // A snippet of nothing but whitespace counts as missing, and the banner then falls back to a
    // text made from the query and the tags.
    const QString snippet = TextKit::trimWhitespaceAndNewlines(m_inputs.searchSnippet.value_or(QString()));
    m_bannerIsTagFallback = snippet.isEmpty();
    m_bannerText = m_bannerIsTagFallback
        ? SearchSnippetKit::tagFallbackSnippet(m_inputs.searchQuery.value_or(QString()), memo.tags)
        : snippet;

    m_headerDateText = MemoCardText::headerDateText(m_inputs.date, memo.time);
    m_moodText = memo.mood ? MemoCardText::moodEmoji(*memo.mood) : QString();
    deriveContent();
    deriveActions();
}

void MemoCardModel::deriveBody()
{
    const QString &body = m_inputs.memo.body;
    const bool linksAsChips = m_inputs.displayConfig.linkDisplayMode == LinkDisplayMode::card;
    // A rebind hands the card the same body again: nothing to derive.
    const bool sameBody = m_hasFacts && (m_factsBody.isSharedWith(body) || m_factsBody == body);
    // The link mode is part of the comparison because the facts are made for one mode; switching
    // it derives them again even for an unchanged body.
    if (sameBody && linksAsChips == m_factsLinksAsChips)
        return;
    m_hasFacts = true;
    m_factsBody = body;
    m_factsLinksAsChips = linksAsChips;
    // Raised for short bodies too, so a background result still under way for the previous body
    // cannot replace the new facts.
    ++m_factsGeneration;
    if (!MemoCardBodyFacts::isLong(body)) {
        // A short body gets its expanded text right away, whatever m_expanded says, so unfolding
        // it later needs no further work.
        m_facts = MemoCardBodyFacts::of(body, true, linksAsChips);
        return;
    }
    m_facts = MemoCardBodyFacts::startOf(body);
    deriveWholeBody();
}

void MemoCardModel::deriveWholeBody()
{
    // Raised again so that a repeated request for the same body also overtakes the earlier one.
    // Starting at 3, a long body A ends up with 5 and a following long body B with 7; when A's
    // result arrives, 5 no longer matches and it is dropped.
    const quint64 generation = ++m_factsGeneration;
    // The work captures copies instead of the model, so later changes to the fields do not reach
    // into it. Only the second function, which takes the result, touches the model.
    Background::runThen(
        this,
        [body = m_factsBody, expanded = m_expanded, linksAsChips = m_factsLinksAsChips] {
            return MemoCardBodyFacts::of(body, expanded, linksAsChips);
        },
        [this, generation](QFuture<MemoCardBodyFacts> derived) {
            if (generation != m_factsGeneration)
                return;
            m_facts = derived.result();
            // The toolbar and menu do not depend on the facts, so deriving the content is enough.
            deriveContent();
            notify();
        });
}

void MemoCardModel::deriveContent()
{
    m_linkChips = m_factsLinksAsChips && !m_facts.links.isEmpty();
    // A folded body shows the preview, without its bare URLs when links are shown as chips.
    // Otherwise the expanded text is used as soon as it exists.
    if (m_facts.collapsible && !m_expanded)
        m_displayText = m_linkChips ? MemoCardText::stripBareURLs(m_facts.preview) : m_facts.preview;
    else if (m_facts.expandedText)
        m_displayText = *m_facts.expandedText;
    else
        m_displayText = m_facts.preview; // the expanded text of a long body is on its way
    // Counted in the whole body, so matches in the folded part are included.
    m_matchCount = MemoCardText::matchCount(m_inputs.memo.body, m_memoSearchQuery);
}

// Builds both lists from scratch out of the callbacks, the presenters and the memo's state, so it
// has to run again whenever one of these changes. The number in each toolbar item is its delay in
// milliseconds. It is independent of the position: read aloud has 70 although it follows share
// with 75.
void MemoCardModel::deriveActions()
{
    const Memo &memo = m_inputs.memo;
    const MemoCardCallbacks &callbacks = m_inputs.callbacks;
    const bool rewrite = m_inputs.aiConfig.has_value() && m_canRewrite;

    QList<MemoCardToolbarItem> items;
    items.append({MemoCardAction::copyBody, QStringLiteral("doc.on.doc"), QStringLiteral("复制内容"), 0});
    items.append({MemoCardAction::attach, QStringLiteral("paperclip"), QStringLiteral("添加附件"), 10});
    if (callbacks.onEditInInput)
        items.append(
            {MemoCardAction::editInInput, QStringLiteral("text.cursor"), QStringLiteral("回到输入框继续编辑"), 20});
    if (!m_hidden)
        items.append({MemoCardAction::hide, QStringLiteral("eye.slash"), QStringLiteral("隐藏内容"), 50});
    if (rewrite)
        items.append({MemoCardAction::beautify, QStringLiteral("wand.and.stars"), QStringLiteral("AI 美化"), 60});
    items.append(
        {MemoCardAction::memoSearch, QStringLiteral("magnifyingglass"), QStringLiteral("在当前 memo 内搜索"), 70});
    items.append({MemoCardAction::remove, QStringLiteral("trash"), QStringLiteral("删除"), 70});
    items.append({MemoCardAction::share, QStringLiteral("square.and.arrow.up"), QStringLiteral("分享卡片"), 75});
    // An empty body leaves nothing to read, so the item needs text as well as the offer.
    if (MemoCardReadAloud::isOffered(m_inputs) && !memo.body.isEmpty())
        items.append({MemoCardAction::readAloud, QStringLiteral("speaker.wave.2"), QStringLiteral("朗读笔记"), 70});
    items.append({MemoCardAction::more, QStringLiteral("ellipsis.circle"), QStringLiteral("更多操作"), 80});
    m_toolbarItems = items;

    QList<MemoCardMenuEntry> entries;
    if (m_canEdit)
        entries.append({MemoCardAction::edit, QStringLiteral("编辑")});
    if (callbacks.onEditInInput)
        entries.append({MemoCardAction::editInInput, QStringLiteral("回到输入框继续编辑")});
    entries.append({MemoCardAction::copyBody, QStringLiteral("复制内容")});
    entries.append({MemoCardAction::copyMarkdownDocument, QStringLiteral("复制 MD 文档")});
    entries.append({MemoCardAction::exportHTML, QStringLiteral("导出为 HTML")});
    entries.append({MemoCardAction::exportMarkdown, QStringLiteral("导出为 Markdown")});
    entries.append({MemoCardAction::exportImageCard, QStringLiteral("导出图片 — 卡片原样")});
    entries.append({MemoCardAction::exportImagePoster, QStringLiteral("导出图片 — 极简海报")});
    entries.append({MemoCardAction::divider, QString()});
    if (callbacks.onTogglePin)
        entries.append({MemoCardAction::togglePin, memo.pinned ? QStringLiteral("取消置顶") : QStringLiteral("置顶")});
    if (callbacks.onToggleLock)
        entries.append(
            {MemoCardAction::toggleLock, memo.lockedOnTop ? QStringLiteral("取消锁定") : QStringLiteral("锁定在最前")});
    // Hidden like the other optional entries: a listed entry that does nothing misleads.
    if (callbacks.onShowHistory)
        entries.append({MemoCardAction::history, QStringLiteral("版本历史")});
    entries.append({MemoCardAction::divider, QString()});
    entries.append({MemoCardAction::remove, QStringLiteral("删除")});
    m_menuEntries = entries;
}

QString MemoCardModel::highlightKeyword() const
{
    return m_memoSearchQuery.isEmpty() ? QString() : m_memoSearchQuery;
}

bool MemoCardModel::showsSearchBanner() const
{
    // The query may be present but empty, which counts as no search.
    return m_inputs.searchQuery && !m_inputs.searchQuery->isEmpty();
}

MemoCardModel::PinBadge MemoCardModel::pinBadge() const
{
    // The lock is tested first: a memo both pinned and locked shows only the lock's badge.
    if (m_inputs.memo.lockedOnTop)
        return PinBadge::lockedOnTop;
    return m_inputs.memo.pinned ? PinBadge::pinned : PinBadge::none;
}

bool MemoCardModel::showsTagRow() const
{
    // A memo tagged only "_hidden" has no visible tags, so its row depends on the other two
    // conditions.
    return !m_visibleTags.isEmpty() || m_showTagEditor || m_facts.meaningfulCount >= 1;
}

void MemoCardModel::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    notify();
}

void MemoCardModel::pointerMoved(bool entered)
{
    // Entering is ignored while the window scrolls, so cards passing under the pointer do not
    // light up; leaving is still accepted. scrollDidStop() settles the state afterwards.
    const bool scrolling = m_inputs.scrollActivity && m_inputs.scrollActivity->isScrolling();
    if (entered && scrolling)
        return;
    // While the share card is open hover stays frozen in both directions, until shareCardClosed()
    // sets it from the pointer's real position.
    if (m_showShareCard)
        return;
    setHovering(entered);
}

void MemoCardModel::scrollDidStop(bool pointerInside)
{
    // Cards that slid away from a still pointer get no leave event: the stop settles hover
    // both ways, so only the card under the pointer keeps it.
    if (m_showShareCard)
        return;
    if (m_hovering != pointerInside)
        setHovering(pointerInside);
}

void MemoCardModel::shareCardClosed(bool pointerInside)
{
    if (!m_showShareCard)
        return;
    m_showShareCard = false;
    // Set directly instead of through setHovering(), so closing and the hover change go out in a
    // single notification.
    if (pointerInside != m_hovering)
        m_hovering = pointerInside;
    notify();
}

// Optional callbacks are checked again here, so an action whose callback is absent does nothing.
void MemoCardModel::trigger(MemoCardAction action)
{
    const MemoCardCallbacks &callbacks = m_inputs.callbacks;
    switch (action) {
    case MemoCardAction::attach: Q_EMIT attachPickerRequested(); break;
    case MemoCardAction::editInInput:
        if (callbacks.onEditInInput)
            callbacks.onEditInInput(m_inputs.memo);
        break;
    case MemoCardAction::hide:
    case MemoCardAction::showContent: toggleHidden(); break;
    case MemoCardAction::beautify:
        // The same conditions under which deriveActions() lists the item, plus a check that keeps
        // an open chat from being requested twice.
        if (m_inputs.aiConfig && m_canRewrite && !m_showBeautifyChat) {
            m_showBeautifyChat = true;
            notify();
        }
        break;
    case MemoCardAction::memoSearch: toggleMemoSearch(); break;
    case MemoCardAction::remove:
        if (callbacks.onDelete)
            callbacks.onDelete();
        break;
    case MemoCardAction::share:
        if (!m_showShareCard) {
            // The flag is set before the request goes out, so hover is already frozen when the
            // share card appears.
            m_showShareCard = true;
            notify();
            Q_EMIT sharingRequested(action);
        }
        break;
    case MemoCardAction::readAloud:
        // A click during a running synthesis is dropped, not queued.
        if (!m_ttsSynthesizing)
            Q_EMIT readAloudRequested();
        break;
    case MemoCardAction::edit: openFocusEditor(); break;
    case MemoCardAction::togglePin:
        if (callbacks.onTogglePin)
            callbacks.onTogglePin();
        break;
    case MemoCardAction::toggleLock:
        if (callbacks.onToggleLock)
            callbacks.onToggleLock();
        break;
    case MemoCardAction::history:
        if (callbacks.onShowHistory)
            callbacks.onShowHistory();
        break;
    case MemoCardAction::copyBody:
    case MemoCardAction::copyMarkdownDocument:
    case MemoCardAction::exportHTML:
    case MemoCardAction::exportMarkdown:
    case MemoCardAction::exportImageCard:
    case MemoCardAction::exportImagePoster: Q_EMIT sharingRequested(action); break;
    case MemoCardAction::more:
    case MemoCardAction::divider: break;
    }
}

void MemoCardModel::toggleHidden()
{
    // Works on a copy and leaves m_hidden alone: the card changes only once the host returns the
    // memo through setInputs(). removeAll() also clears a tag that is listed twice.
    Memo copy = m_inputs.memo;
    if (copy.tags.contains(hiddenTag))
        copy.tags.removeAll(hiddenTag);
    else
        copy.tags.append(hiddenTag);
    if (m_inputs.callbacks.onUpdate)
        m_inputs.callbacks.onUpdate(copy);
}

void MemoCardModel::toggleMemoSearch()
{
    m_showMemoSearch = !m_showMemoSearch;
    // Closing drops the query too, so the marks and the match count disappear with the field.
    if (!m_showMemoSearch)
        m_memoSearchQuery.clear();
    deriveContent();
    deriveActions();
    notify();
    // Requested after notify(), which gives the view the chance to show the field before it is
    // asked to focus it.
    if (m_showMemoSearch)
        Q_EMIT memoSearchFocusRequested();
}

void MemoCardModel::setMemoSearchQuery(const QString &query)
{
    if (query == m_memoSearchQuery)
        return;
    m_memoSearchQuery = query;
    deriveContent();
    notify();
}

void MemoCardModel::closeMemoSearch()
{
    if (!m_showMemoSearch && m_memoSearchQuery.isEmpty())
        return;
    m_showMemoSearch = false;
    m_memoSearchQuery.clear();
    deriveContent();
    deriveActions();
    notify();
}

void MemoCardModel::toggleBodyExpanded()
{
    // Flipped first because deriveWholeBody() captures the new value and deriveContent() chooses
    // the text by it. Until the background result arrives, a long body keeps showing its preview.
    m_expanded = !m_expanded;
    if (isLongBody()) {
        // A long body's expanded text is made when asked for and let go when folded.
        if (m_expanded && !m_facts.expandedText)
            deriveWholeBody();
        else if (!m_expanded)
            m_facts.expandedText.reset();
    }
    deriveContent();
    notify();
}

void MemoCardModel::collapseBody()
{
    // Works only on a hovered, expanded card. Folding goes through toggleBodyExpanded(), so a long
    // body's expanded text is released as well.
    if (!m_hovering || !m_expanded)
        return;
    toggleBodyExpanded();
}

void MemoCardModel::toggleOriginalText()
{
    m_showOriginal = !m_showOriginal;
    notify();
}

void MemoCardModel::toggleSeriesNumber()
{
    if (!m_inputs.seriesNumber)
        return;
    // The switch has two steps: the fading state is announced now, and the value flips after the
    // delay. Two quick clicks schedule two flips, so a number that was shown is shown again at the
    // end.
    m_seriesNumberFading = true;
    notify();
    // Each click flips once, also when clicks overlap.
    m_scheduler(this, seriesNumberSwitchDelay, [this] {
        m_showsSeriesNumber = !m_showsSeriesNumber;
        m_seriesNumberFading = false;
        notify();
    });
}

void MemoCardModel::setTagEditorOpen(bool open)
{
    if (m_showTagEditor == open)
        return;
    m_showTagEditor = open;
    notify();
}

void MemoCardModel::openFocusEditor()
{
    if (!m_canEdit)
        return;
    // Done before the check below, so asking again while the editor is open still makes this memo
    // the active one.
    if (m_inputs.activeMemo)
        m_inputs.activeMemo->setValue(m_inputs.memo.id);
    if (m_showFocusEditor)
        return;
    m_showFocusEditor = true;
    notify();
}

void MemoCardModel::focusEditorClosed()
{
    if (!m_showFocusEditor)
        return;
    m_showFocusEditor = false;
    notify();
}

void MemoCardModel::beautifyChatClosed()
{
    if (!m_showBeautifyChat)
        return;
    m_showBeautifyChat = false;
    notify();
}

void MemoCardModel::openDatePicker()
{
    // Each opening starts from the memo's own day, not from a day picked earlier.
    m_pendingDate = m_inputs.date;
    m_showDatePicker = true;
    notify();
}

void MemoCardModel::cancelDatePicker()
{
    if (!m_showDatePicker)
        return;
    m_showDatePicker = false;
    notify();
}

void MemoCardModel::confirmDatePicker(const QDate &day)
{
    m_pendingDate = day;
    m_showDatePicker = false;
    // The picker is closed and announced before the host is told, so the card is already
    // consistent if the callback leads straight to new inputs.
    notify();
    if (m_inputs.callbacks.onChangeDate)
        m_inputs.callbacks.onChangeDate(day);
}

// While this is true, trigger() ignores further requests to read aloud.
void MemoCardModel::setTTSSynthesizing(bool synthesizing)
{
    if (m_ttsSynthesizing == synthesizing)
        return;
    m_ttsSynthesizing = synthesizing;
    notify();
}

void MemoCardModel::importAttachments(const QStringList &filePaths)
{
    if (!m_inputs.callbacks.onImportAttachment)
        return;
    // The host gets one call per file, in the order given.
    for (const QString &path : filePaths)
        m_inputs.callbacks.onImportAttachment(path);
}
