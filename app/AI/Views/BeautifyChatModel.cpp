/*
 * Runs the turns of the rewrite chat and announces each change of state by a signal. A turn starts
 * in sendMessage(), which logs the instruction, empties the field and sets the busy flag, and ends
 * in finishTurn(), which logs the outcome, stores an answer and clears the flag. A failed turn
 * leaves the earlier result in place, so the next instruction still builds on it.
 */
#include "AI/Views/BeautifyChatModel.h"

#include "AI/AIBeautifier.h"
#include "Core/Extensions/ZaveloError.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QPointer>

namespace {

void beautifyChatSystemCopy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

BeautifyChatModel::BeautifyChatModel(QString originalText, AIConfig aiConfig, Callbacks callbacks,
                                     Environment environment, QObject *parent)
    : QObject(parent)
    , m_originalText(std::move(originalText))
    , m_aiConfig(std::move(aiConfig))
    , m_callbacks(std::move(callbacks))
    , m_environment(std::move(environment))
{
    // Each empty member gets its default separately, so a caller may replace just one;
    // copyResult() then calls both without a check.
    if (!m_environment.scheduler)
        m_environment.scheduler = TimerKit::mainThreadScheduler();
    if (!m_environment.copyText)
        m_environment.copyText = &beautifyChatSystemCopy;
}

BeautifyChatModel::~BeautifyChatModel()
{
    // The answer would have nowhere to go.
    m_turn.cancel();
}

QList<BeautifyPreset> BeautifyChatModel::visiblePresets() const
{
    const QList<BeautifyPreset> &all = BeautifyPreset::builtIn();
    return m_showAllPresets ? all : all.mid(0, collapsedPresetCount);
}

bool BeautifyChatModel::canSend() const
{
    return !m_inputText.trimmed().isEmpty();
}

bool BeautifyChatModel::canApply() const
{
    return !m_beautified.isEmpty() && !m_processing;
}

void BeautifyChatModel::setInputText(const QString &text)
{
    if (m_inputText == text)
        return;
    m_inputText = text;
    Q_EMIT inputTextChanged();
}

void BeautifyChatModel::sendMessage()
{
    const QString instruction = m_inputText.trimmed();
    if (!instruction.isEmpty())
        sendMessage(instruction);
}

void BeautifyChatModel::sendMessage(const QString &instruction)
{
    // Checked before anything changes: an instruction refused during a turn is not logged and
    // stays in the field.
    if (m_processing || instruction.trimmed().isEmpty())
        return;
    appendMessage(BeautifyChatMessage::user, instruction);
    setInputText(QString());
    setProcessing(true);

    // A new token for each turn, kept in the member so that the destructor can cancel the latest
    // request.
    m_turn = CancellationToken();
    // A fresh service per turn, so a settings change applies to the next one.
    const AIBeautifier beautifier(m_aiConfig);
    // With the model as context, the continuation runs on its thread and not after its
    // destruction. Taking the QFuture instead of the string lets it run after an exception too,
    // which result() rethrows here, so a failed turn also reaches finishTurn() and does not stay
    // busy.
    beautifier.refine(m_originalText, m_beautified, instruction, m_turn)
        .then(this, [this](QFuture<QString> finished) {
            try {
                const QString answer = finished.result();
                finishTurn(&answer, QString());
            } catch (...) {
                finishTurn(nullptr, ZaveloError::describe(std::current_exception()));
            }
        });
}

// A null answer marks a failure, and only then is the failure text read. An empty answer still
// counts as a success, but canApply() stays false after it.
void BeautifyChatModel::finishTurn(const QString *answer, const QString &failure)
{
    if (answer) {
        appendMessage(BeautifyChatMessage::ai, QStringLiteral("已调整"));
        m_beautified = *answer;
        Q_EMIT resultChanged();
    } else {
        appendMessage(BeautifyChatMessage::ai, QStringLiteral("失败：") + failure);
    }
    // Comes last, so that listeners find the log and the result already updated. At
    // resultChanged() the turn still counts as running and canApply() is false.
    setProcessing(false);
}

void BeautifyChatModel::toggleShowAllPresets()
{
    m_showAllPresets = !m_showAllPresets;
    Q_EMIT presetsChanged();
}

void BeautifyChatModel::copyResult()
{
    if (m_beautified.isEmpty())
        return;
    m_environment.copyText(m_beautified);
    setCopied(true);
    // An earlier reset is not withdrawn. With presses at 0 and 1000 ms, the first reset ends the
    // confirmation at 1500 ms, and the one at 2500 ms changes nothing and emits nothing.
    m_environment.scheduler(this, copiedDuration, [self = QPointer<BeautifyChatModel>(this)] {
        if (self)
            self->setCopied(false);
    });
}

void BeautifyChatModel::apply()
{
    if (canApply() && m_callbacks.onApply)
        m_callbacks.onApply(m_beautified);
}

void BeautifyChatModel::cancel()
{
    if (m_callbacks.onCancel)
        m_callbacks.onCancel();
}

void BeautifyChatModel::appendMessage(const QString &role, const QString &text)
{
    m_messages.append({role, text});
    Q_EMIT messagesChanged();
}

void BeautifyChatModel::setProcessing(bool processing)
{
    if (m_processing == processing)
        return;
    m_processing = processing;
    Q_EMIT processingChanged();
}

void BeautifyChatModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    Q_EMIT copiedChanged();
}
