#pragma once

#include "AppConfiguration.h"

#include <QList>
#include <QString>

class ConfigStore;
class SecretStore;

// Reads the configuration records at start and writes them back, keeping every secret in
// the secret store and out of the files.
//
// At start a file may still hold a secret: it is moved into the store, and the file is
// saved blank only once the store has taken the secret and gives it back unchanged;
// otherwise the file keeps it (the next start tries again) and the failure is logged. For
// the Feishu and Dedao files a secret the store already holds wins over the file's. Main
// thread only: the secret store blocks, and saves wait for the data root's write queue.
class AppConfigurationStore {
public:
    static inline const QString aiFile = QStringLiteral("ai-config.yaml");
    static inline const QString ttsFile = QStringLiteral("tts-config.yaml");
    static inline const QString displayFile = QStringLiteral("display-config.yaml");
    static inline const QString feishuFile = QStringLiteral("feishu-config.yaml");
    static inline const QString dedaoFile = QStringLiteral("dedao-config.yaml");

    // A secret field of a record and the account that keeps it.
    template<typename Record>
    struct SecretField {
        QString account;
        QString Record::*member;
    };

    AppConfigurationStore(const ConfigStore &files, SecretStore &secrets);

    // Missing or unreadable files give their record's default; never fails.
    AppConfiguration loadAtStart() const;
    // Every secret into the store (an empty one removes its item), then every record
    // into its file with its secret fields blank. Each step runs even when an earlier one
    // failed; failures are logged. Never fails.
    void saveAll(const AppConfiguration &configuration) const;

private:
    template<typename Record>
    Record loadOrDefault(const QString &filename, const Record &fallback) const;
    template<typename Record>
    void settleSecrets(Record &record, const QString &filename, const QList<SecretField<Record>> &fields) const;
    // As settleSecrets, but a secret the store already holds wins over the file's.
    template<typename Record>
    void settleStoredFirst(Record &record, const QString &filename, const QList<SecretField<Record>> &fields) const;
    template<typename Record>
    void saveBlank(Record record, const QString &filename, const QList<SecretField<Record>> &fields) const;

    // True when the store took the value and reads it back unchanged.
    bool storeConfirmed(const QString &value, const QString &account) const;
    void writeSecret(const QString &value, const QString &account) const;
    QString readSecret(const QString &account) const;

    const ConfigStore &m_files;
    SecretStore &m_secrets;
};
