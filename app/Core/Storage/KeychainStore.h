#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>
#include <optional>

// The secrets of the configuration records (API keys, an app id, an app secret), kept out
// of every file: one Secret Service item per secret, found by the attributes "service"
// and "account". There is no fallback store: when no Secret Service answers, the calls
// fail and lastError() says why. Confined to the main thread; every call blocks for the
// duration of its D-Bus round trips; nothing is cached.
class KeychainStore {
public:
    // The accounts the application keeps, one field of a configuration record each.
    struct Account {
        static inline const QString aiAPIKey = QStringLiteral("Zavelo.aiAPIKey");
        static inline const QString ttsAppID = QStringLiteral("Zavelo.ttsAppID");
        static inline const QString ttsAPIKey = QStringLiteral("Zavelo.ttsAPIKey");
        static inline const QString feishuAppSecret = QStringLiteral("Zavelo.feishuAppSecret");
        static inline const QString dedaoAPIKey = QStringLiteral("Zavelo.dedaoAPIKey");
    };

    static inline const QString defaultService = QStringLiteral("com.corvane.Zavelo");

    class KeychainError : public ZaveloError {
    public:
        enum class Kind {
            serviceUnavailable, // no Secret Service answers on the session bus
            locked,             // the keyring stayed locked (unlock refused or impossible)
            undecodable,        // the stored bytes are not UTF-8 text
            failed,             // any other refusal of the service
        };
        KeychainError(Kind kind, const QString &detail = {});
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    // The application's store, service "com.corvane.Zavelo", alive for the whole process.
    static KeychainStore &shared();

    explicit KeychainStore(QString service);

    const QString &service() const { return m_service; }

    // The stored text, or nothing when there is no item, the service refuses the query or
    // the stored bytes are not UTF-8. An item may hold the empty text.
    std::optional<QString> string(const QString &account);
    // Updates every item of the account (keeping its other attributes and label) or creates
    // one in the default collection. The empty value deletes the account's items instead.
    // True when the account now holds the value (or, for the empty value, has no item).
    bool setString(const QString &value, const QString &account);
    // True when the account's items were removed or there was none.
    bool deleteItem(const QString &account);

    // Why the latest call failed, or nothing when it succeeded.
    const std::optional<KeychainError> &lastError() const { return m_lastError; }

private:
    QString m_service;
    std::optional<KeychainError> m_lastError;
};
