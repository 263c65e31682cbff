#pragma once

#include <QWidget>

class ComposerModel;
class DSButton;
class DSUnfold;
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
    const DSUnfold *unfold() const { return m_unfold; }

private:
    ComposerModel &m_model;
    DSButton *m_toggle;
    DSButton *m_chevron;
    DSButton *m_remove;
    QLabel *m_text;
    DSUnfold *m_unfold;
};
