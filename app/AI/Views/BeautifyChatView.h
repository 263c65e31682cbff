#pragma once

#include "AI/Views/BeautifyChatModel.h"

#include <QDialog>

class BeautifyChatPanel;
class BeautifyResultPanel;
class DSButton;
class DSSpinner;
class QLabel;
class QSplitter;

// The sheet in which the user rewrites one memo text with the AI, 750 × 550, window-modal:
// the toolbar with "取消" and "应用" over the result beside the chat. It never closes
// itself; the caller's callbacks do.
class BeautifyChatView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{750, 550};

    BeautifyChatView(const QString &originalText, const AIConfig &aiConfig,
                     std::function<void(const QString &newText)> onApply, std::function<void()> onCancel,
                     QWidget *parent = nullptr, BeautifyChatModel::Environment environment = {});

    BeautifyChatModel &model() { return *m_model; }
    DSButton *applyButton() const { return m_apply; }
    DSButton *cancelButton() const { return m_cancel; }
    // The spinner and "AI 处理中..." shown while a turn runs.
    QWidget *progress() const { return m_progress; }
    QSplitter *splitter() const { return m_splitter; }
    BeautifyResultPanel *resultPanel() const { return m_result; }
    BeautifyChatPanel *chatPanel() const { return m_chat; }

private:
    QWidget *buildToolbar();
    void refreshToolbar();

    BeautifyChatModel *m_model = nullptr;
    QWidget *m_progress = nullptr;
    DSButton *m_cancel = nullptr;
    DSButton *m_apply = nullptr;
    QSplitter *m_splitter = nullptr;
    BeautifyResultPanel *m_result = nullptr;
    BeautifyChatPanel *m_chat = nullptr;
};
