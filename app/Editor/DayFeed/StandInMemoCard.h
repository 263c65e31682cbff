#pragma once

#include "Editor/Card/MemoCardWidget.h"

class MarkdownTextView;
class PlainLabel;
class QHBoxLayout;

// A plain card for the feed until the full memo card is plugged in: the time and number,
// the body as rendered Markdown, and the tags, each of which opens its timeline.
class StandInMemoCard : public MemoCardWidget {
    Q_OBJECT
public:
    explicit StandInMemoCard(const MemoCardInputs &inputs, QWidget *parent = nullptr);

    // The feed's default card factory.
    static MemoCardFactory factory();

    const MemoCardInputs &inputs() const override { return m_inputs; }
    void setInputs(const MemoCardInputs &inputs) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildTags();

    MemoCardInputs m_inputs;
    PlainLabel *m_time;
    PlainLabel *m_number;
    MarkdownTextView *m_body;
    QWidget *m_tagRow;
    QHBoxLayout *m_tagLayout;
};
