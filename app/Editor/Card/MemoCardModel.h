#pragma once

#include "Core/DetectedLink.h"
#include "Core/Extensions/TimerKit.h"
#include "Editor/Card/MemoCardAction.h"
#include "Editor/Card/MemoCardBodyFacts.h"
#include "Editor/Card/MemoCardInputs.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

// One memo card without its window: the inputs the feed hands it, the card's own state,
// everything derived from both (computed once per change, never while painting) and every
// action of its header, toolbar and menu. The card never writes a file: changes leave
// through the inputs' callbacks. Main thread only.
//
// A long body (MemoCardBodyFacts::longBody) is derived on the main thread only as far as its
// collapsed form shows it, from its start; the whole of it, and the text of the expanded
// form, on the worker pool. Until that arrives the card shows the start of the body.
class MemoCardModel : public QObject {
    Q_OBJECT
public:
    enum class PinBadge { none, pinned, lockedOnTop };

    explicit MemoCardModel(TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(), QObject *parent = nullptr);

    // Inputs of the same memo (day and sequence number) keep the card's state; another
    // memo starts it afresh.
    void setInputs(const MemoCardInputs &inputs);
    const MemoCardInputs &inputs() const { return m_inputs; }
    const Memo &memo() const { return m_inputs.memo; }
    static bool isSameMemo(const MemoCardInputs &a, const MemoCardInputs &b);

    // Whether the application can open the focus editor and the rewrite chat; without
    // them "编辑", the double click and "AI 美化" are not offered.
    void setPresenters(bool focusEditor, bool rewriteChat);
    bool canEdit() const { return m_canEdit; }

    // ---- Derived values
    bool isHidden() const { return m_hidden; }
    const QStringList &audioFiles() const { return m_audioFiles; }
    const QStringList &otherFiles() const { return m_otherFiles; }
    bool isBodyEmpty() const { return m_inputs.memo.body.isEmpty(); }
    bool isCollapsible() const { return m_facts.collapsible; }
    bool showsLinkChips() const { return m_linkChips; }
    const QString &displayText() const { return m_displayText; }
    const QList<DetectedLink> &detectedLinks() const { return m_facts.links; }
    const std::optional<QString> &originalText() const { return m_facts.originalText; }
    bool showsAIMarker() const { return m_facts.aiMarker; }
    // False while the whole of a long body is still being derived.
    bool isBodyDerived() const { return m_facts.complete && (!m_expanded || !isLongBody() || m_facts.expandedText); }
    QString highlightKeyword() const;
    int memoSearchMatchCount() const { return m_matchCount; }
    bool showsSearchBanner() const;
    // The banner's text: the trimmed snippet, or the tag fallback when that is empty.
    const QString &bannerText() const { return m_bannerText; }
    bool bannerIsTagFallback() const { return m_bannerIsTagFallback; }
    const QString &headerDateText() const { return m_headerDateText; }
    const QString &moodText() const { return m_moodText; }
    PinBadge pinBadge() const;
    const QStringList &visibleTags() const { return m_visibleTags; }
    // Ideographs and English words of the body without its kept comment.
    int meaningfulCount() const { return m_facts.meaningfulCount; }
    bool showsTagRow() const;
    const QList<MemoCardToolbarItem> &toolbarItems() const { return m_toolbarItems; }
    const QList<MemoCardMenuEntry> &menuEntries() const { return m_menuEntries; }

    // ---- State
    bool isHovering() const { return m_hovering; }
    bool isBodyExpanded() const { return m_expanded; }
    bool showOriginalText() const { return m_showOriginal; }
    bool showMemoSearch() const { return m_showMemoSearch; }
    const QString &memoSearchQuery() const { return m_memoSearchQuery; }
    bool showsSeriesNumber() const { return m_showsSeriesNumber; }
    // True while the count area fades out for a switch.
    bool isSeriesNumberFading() const { return m_seriesNumberFading; }
    bool showTagEditor() const { return m_showTagEditor; }
    bool showShareCard() const { return m_showShareCard; }
    bool showFocusEditor() const { return m_showFocusEditor; }
    bool showBeautifyChat() const { return m_showBeautifyChat; }
    bool showDatePicker() const { return m_showDatePicker; }
    const QDate &pendingDate() const { return m_pendingDate; }
    bool isTTSSynthesizing() const { return m_ttsSynthesizing; }

    // ---- Pointer
    // The pointer entered or left the card. Entering while the feed scrolls, and any
    // change while the share card is open, are ignored.
    void pointerMoved(bool entered);
    // Scrolling (or any move of the feed's rows) stopped: hover follows whether the pointer
    // rests inside the card.
    void scrollDidStop(bool pointerInside);

    // ---- Actions
    void trigger(MemoCardAction action);
    void toggleHidden();
    void toggleMemoSearch();
    void setMemoSearchQuery(const QString &query);
    void closeMemoSearch();
    void toggleBodyExpanded();
    // Escape: collapses only while hovered and expanded.
    void collapseBody();
    void toggleOriginalText();
    // The count area: after 100 ms the series number and the count change places.
    void toggleSeriesNumber();
    void setTagEditorOpen(bool open);
    void openFocusEditor();
    void focusEditorClosed();
    void beautifyChatClosed();
    // The share card closed; hover follows the pointer's real place again.
    void shareCardClosed(bool pointerInside);
    void openDatePicker();
    void cancelDatePicker();
    // Closes the popover and moves the memo to `day` (also the day it is on).
    void confirmDatePicker(const QDate &day);
    void setTTSSynthesizing(bool synthesizing);
    void importAttachments(const QStringList &filePaths);

Q_SIGNALS:
    // Any state or derived value changed.
    void changed();
    // The card now shows another memo; its state started afresh.
    void memoReplaced();
    // Requests that need a window or another layer; the view carries them out.
    void attachPickerRequested();
    void memoSearchFocusRequested();
    void readAloudRequested();
    void sharingRequested(MemoCardAction action);

private:
    void resetState();
    void deriveAll();
    // The body's facts, when the body or the link mode changed.
    void deriveBody();
    // The whole of a long body on the worker pool, with the expanded text when expanded.
    void deriveWholeBody();
    bool isLongBody() const { return MemoCardBodyFacts::isLong(m_inputs.memo.body); }
    void deriveContent();
    void deriveActions();
    void setHovering(bool hovering);
    void notify() { Q_EMIT changed(); }

    TimerKit::Scheduler m_scheduler;
    MemoCardInputs m_inputs;
    bool m_hasInputs = false;
    bool m_canEdit = false;
    bool m_canRewrite = false;

    bool m_hidden = false;
    QStringList m_audioFiles;
    QStringList m_otherFiles;
    MemoCardBodyFacts m_facts;
    // What m_facts were derived from: the body and whether links show as chips.
    QString m_factsBody;
    bool m_factsLinksAsChips = false;
    bool m_hasFacts = false;
    // Raised by every derivation of the whole body started; an older one's answer is dropped.
    quint64 m_factsGeneration = 0;
    bool m_linkChips = false;
    QString m_displayText;
    int m_matchCount = 0;
    QString m_bannerText;
    bool m_bannerIsTagFallback = false;
    QString m_headerDateText;
    QString m_moodText;
    QStringList m_visibleTags;
    QList<MemoCardToolbarItem> m_toolbarItems;
    QList<MemoCardMenuEntry> m_menuEntries;

    bool m_hovering = false;
    bool m_expanded = false;
    bool m_showOriginal = false;
    bool m_showMemoSearch = false;
    QString m_memoSearchQuery;
    bool m_showsSeriesNumber = false;
    bool m_seriesNumberFading = false;
    bool m_showTagEditor = false;
    bool m_showShareCard = false;
    bool m_showFocusEditor = false;
    bool m_showBeautifyChat = false;
    bool m_showDatePicker = false;
    QDate m_pendingDate = QDate::currentDate();
    bool m_ttsSynthesizing = false;
};
