#pragma once

#include "Core/DetectedLink.h"

#include <QList>
#include <QWidget>

class MarkdownTextView;
class MemoCardLabelButton;
class MemoCardModel;
class MemoLinkChip;
class PlainLabel;
class QHBoxLayout;
class QVBoxLayout;

// The memo's body in its card: the rendered Markdown (collapsed to a preview when long,
// in-memo search hits marked), link chips, the rewrite marker, the expand control and the
// text kept from before a rewrite; or the empty-body placeholder.
class MemoCardBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLinkChips = 3;

    explicit MemoCardBody(MemoCardModel *model, QWidget *parent = nullptr);

    void refresh();

    MarkdownTextView *textView() const { return m_text; }
    // The rows below are made when a body first needs them; null before.
    QWidget *placeholder() const { return m_placeholder; }
    QList<MemoLinkChip *> linkChips() const;
    QWidget *aiMarker() const { return m_aiMarker; }
    MemoCardLabelButton *expandButton() const { return m_expand; }
    MemoCardLabelButton *originalToggle() const { return m_originalToggle; }
    PlainLabel *originalText() const { return m_original; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    // The order of the content's rows.
    enum class Rank { text, chips, aiMarker, expand, originalToggle, originalText };

    void placeInStack(QWidget *widget, Rank rank, Qt::Alignment alignment = {});
    void makePlaceholder();
    void makeAIMarker();
    void makeExpandButton();
    void makeOriginalToggle();
    void makeOriginalText();
    void refreshLinkChips();

    MemoCardModel *m_model;
    QVBoxLayout *m_outer;
    QVBoxLayout *m_stack;
    QWidget *m_content;
    MarkdownTextView *m_text;
    QWidget *m_chipsRow;
    QHBoxLayout *m_chipsLayout;
    QList<DetectedLink> m_chipLinks;
    QWidget *m_placeholder = nullptr;
    QWidget *m_aiMarker = nullptr;
    MemoCardLabelButton *m_expand = nullptr;
    MemoCardLabelButton *m_originalToggle = nullptr;
    PlainLabel *m_original = nullptr;
};
