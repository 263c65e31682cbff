#pragma once

#include "DesignSystem/DSAnimation.h"

#include <QWidget>

class BeautifyChatModel;
class DSButton;
class MarkdownTextView;
class QLabel;
class QScrollArea;
class QStackedWidget;

// The left side of the rewrite chat: "原始内容" with the original text until a turn
// returns a non-empty result, then "美化结果" with the result rendered as Markdown and a
// copy button whose check mark shows while the model's confirmation lasts.
class BeautifyResultPanel : public QWidget {
    Q_OBJECT
public:
    explicit BeautifyResultPanel(BeautifyChatModel &model, QWidget *parent = nullptr);

    bool showsResult() const;
    QLabel *originalText() const { return m_original; }
    MarkdownTextView *resultView() const { return m_result; }
    DSButton *copyButton() const { return m_copy; }
    // The copy confirmation's cross-fade: 0.15 s, ease-in-out.
    static const DS::Animation &copyAnimation();

private:
    QWidget *buildOriginalPage();
    QWidget *buildResultPage();
    void refreshResult();
    void refreshCopy();

    BeautifyChatModel &m_model;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_originalPage = nullptr;
    QWidget *m_resultPage = nullptr;
    QLabel *m_original = nullptr;
    MarkdownTextView *m_result = nullptr;
    DSButton *m_copy = nullptr;
};
