#pragma once

#include "AI/Records/AIConfig.h"
#include "Voice/TranscriptionConsent.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

class SettingsModel;

// The AI tab's state over the application's chat configuration: the feature switches, the
// provider with its defaults, the fields, the connection test with its one result line, and
// the kept answer to uploading recordings for transcription.
// Edits go straight into the configuration (the sheet's debounced save writes them). A
// test's outcome comes back through this object, so one ending after the sheet closed is
// dropped; the request itself runs on. Main thread only.
class AiSettingsModel : public QObject {
    Q_OBJECT
public:
    // Sends the check request for a copy of the configuration; the reply or a failure.
    using ConnectionTest = std::function<QFuture<QString>(const AIConfig &)>;

    explicit AiSettingsModel(SettingsModel &settings, ConnectionTest test = &AiSettingsModel::serviceTest,
                             QObject *parent = nullptr);

    AIConfig config() const;
    void setWritingAssistant(bool on);
    void setBeautify(bool on);
    void setModelName(const QString &model);
    void setApiKey(const QString &key);
    // The "接口地址" field: empty stores no value, anything else is stored as typed.
    void setBaseUrlText(const QString &text);
    // The field's editing ended (Return, or the field was left): the key the application
    // keeps for the provider and address now named fills an empty key field. A keystroke
    // never does, so an address typed past one that matches does not take its key.
    void finishBaseUrlEdit();
    // What the field shows: the stored text, or nothing when none is stored.
    QString baseUrlText() const;

    // Another provider takes its defaults and clears the result line, and takes the key the
    // application keeps for it and its default address; the current one changes nothing.
    void selectProvider(AIConfig::Provider provider);

    bool isTesting() const { return m_testing; }
    std::optional<QString> testResult() const { return m_result; }
    // A key of blanks counts as filled.
    bool canTest() const;
    void testConnection();

    static QFuture<QString> serviceTest(const AIConfig &config);

    // The user's answer to sending recordings to the service these settings name, for
    // transcription (asked before the first upload): `unanswered` until asked.
    struct UploadConsent {
        QString host;
        TranscriptionConsent::Answer answer = TranscriptionConsent::Answer::unanswered;
    };
    // None while these settings send no recording anywhere.
    std::optional<UploadConsent> uploadConsent() const;
    // Keeps an answer; `unanswered` forgets it, so the next transcription asks again.
    void setUploadConsent(TranscriptionConsent::Answer answer);

Q_SIGNALS:
    // The result line or the running state changed.
    void testChanged();
    // The provider changed (the fields show its defaults).
    void providerChanged();
    // The upload answer changed, or the service or key it is kept for.
    void uploadConsentChanged();
    // The record changed, here or elsewhere (the key a provider chosen or an address edit
    // ended filled in, the key the keyring gave after the sheet opened).
    void configChanged();

private:
    void edit(const std::function<void(AIConfig &)> &change);
    void apply(const AIConfig &changed);
    // Asks the application for the key it keeps for the provider and address now named.
    void takeKeptKey();

    SettingsModel &m_settings;
    ConnectionTest m_test;
    std::optional<QString> m_result;
    bool m_testing = false;
};
