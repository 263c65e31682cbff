#pragma once

#include <QWidget>

class BeautifyChatModel;
class BeautifyMessageList;
class BeautifyPresetList;
class DSButton;
class QLineEdit;

// The right side of the rewrite chat: the presets, the conversation and the instruction
// field with its send button. Return sends unless a turn runs.
class BeautifyChatPanel : public QWidget {
    Q_OBJECT
public:
    explicit BeautifyChatPanel(BeautifyChatModel &model, QWidget *parent = nullptr);

    BeautifyPresetList *presetList() const { return m_presets; }
    BeautifyMessageList *messageList() const { return m_messages; }
    QLineEdit *inputField() const { return m_input; }
    DSButton *sendButton() const { return m_send; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildInputRow();
    void refreshInput();

    BeautifyChatModel &m_model;
    BeautifyPresetList *m_presets = nullptr;
    BeautifyMessageList *m_messages = nullptr;
    QLineEdit *m_input = nullptr;
    DSButton *m_send = nullptr;
};
