#pragma once

#include "AI/Records/AIConfig.h"
#include "AI/Views/BeautifyPreset.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

// One line of the rewrite chat's log: the user's instruction or the service's reply.
struct BeautifyChatMessage {
    static inline const QString user = QStringLiteral("user");
    static inline const QString ai = QStringLiteral("ai");

    QString role;
    QString text;

    bool isUser() const { return role == user; }
    friend bool operator==(const BeautifyChatMessage &, const BeautifyChatMessage &) = default;
};

// The state of the rewrite chat over one memo text. Each instruction is one rewrite
// request with the original text, the latest result and the instruction; the log is only
// shown, never sent. One turn at a time; a turn that ends after the model is gone changes
// nothing (its request is aborted). Main thread.
class BeautifyChatModel : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Resets the copy confirmation; the main-thread timer when empty.
        TimerKit::Scheduler scheduler;
        // Puts plain text on the clipboard; the system clipboard when empty.
        std::function<void(const QString &)> copyText;
    };
    struct Callbacks {
        std::function<void(const QString &newText)> onApply;
        std::function<void()> onCancel;
    };

    static constexpr int collapsedPresetCount = 3;
    static constexpr std::chrono::milliseconds copiedDuration{1500};

    BeautifyChatModel(QString originalText, AIConfig aiConfig, Callbacks callbacks, Environment environment = {},
                      QObject *parent = nullptr);
    ~BeautifyChatModel() override;

    const QString &originalText() const { return m_originalText; }
    // The latest successful result; empty before the first.
    const QString &beautified() const { return m_beautified; }
    const QList<BeautifyChatMessage> &chatMessages() const { return m_messages; }
    const QString &inputText() const { return m_inputText; }
    bool isProcessing() const { return m_processing; }
    bool showAllPresets() const { return m_showAllPresets; }
    bool copied() const { return m_copied; }

    // The first three presets, or all thirteen when expanded.
    QList<BeautifyPreset> visiblePresets() const;
    // The instruction field holds more than spaces and line breaks.
    bool canSend() const;
    // A result exists and no turn runs.
    bool canApply() const;

    void setInputText(const QString &text);
    // Sends the instruction field, trimmed; nothing when it is blank.
    void sendMessage();
    // One turn with `instruction` as given; nothing while a turn runs or when it is blank.
    void sendMessage(const QString &instruction);
    void toggleShowAllPresets();
    // Copies the result and shows the confirmation for a moment; each press starts its own reset.
    void copyResult();
    // Hands the latest result to the caller when it can be applied.
    void apply();
    void cancel();

Q_SIGNALS:
    void inputTextChanged();
    void messagesChanged();
    void resultChanged();
    void processingChanged();
    void presetsChanged();
    void copiedChanged();

private:
    void appendMessage(const QString &role, const QString &text);
    void finishTurn(const QString *answer, const QString &failure);
    void setProcessing(bool processing);
    void setCopied(bool copied);

    const QString m_originalText;
    const AIConfig m_aiConfig;
    Callbacks m_callbacks;
    Environment m_environment;
    QString m_beautified;
    QList<BeautifyChatMessage> m_messages;
    QString m_inputText;
    bool m_processing = false;
    bool m_showAllPresets = false;
    bool m_copied = false;
    CancellationToken m_turn;
};
