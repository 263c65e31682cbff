#pragma once

#include <QWidget>

class ComposerModel;
class DSButton;
class DSUnfoldBox;
class QLabel;

// Under the editor while an AI rewrite kept the text it replaced: "查看原文" unfolds it
// (selectable, to copy from) along the design's unfolding animation, the cross drops it so
// the memo keeps no copy.
class ComposerOriginalTextRow : public QWidget {
    Q_OBJECT
public:
    explicit ComposerOriginalTextRow(ComposerModel &model, QWidget *parent = nullptr);

    // Follows the model's kept text and its unfolding.
    void refresh();
    DSButton *toggleButton() const { return m_toggle; }
    DSButton *removeButton() const { return m_remove; }
    QLabel *keptText() const { return m_text; }
    // The box the kept text unfolds in.
    DSUnfoldBox *keptTextBox() const { return m_fold; }

private:
    ComposerModel &m_model;
    DSButton *m_toggle;
    DSButton *m_chevron;
    DSButton *m_remove;
    QLabel *m_text;
    DSUnfoldBox *m_fold;
};
