#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>
#include <optional>

typedef struct _GCancellable GCancellable;
typedef struct _GError GError;

// The secrets of the configuration records (API keys, an app id, an app secret), kept out
// of every file: one Secret Service item per secret, found by the attributes "service"
// and "account". There is no fallback store: when no Secret Service answers, the calls
// fail and lastError() says why. Every call blocks for the duration of its D-Bus round trips
// (for as long as an unlock prompt waits for the user), so the application makes them on a
// thread of its own, never on the main thread; one thread at a time. Nothing is cached.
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
            noCollection,       // no keyring to store into (none made, or its default gone)
            promptCancelled,    // the user cancelled the service's unlock or "create" prompt
            undecodable,        // the stored bytes are not UTF-8 text
            abandoned,          // the store was left (abandonCalls()) before the call ended
            failed,             // any other refusal of the service
        };
        KeychainError(Kind kind, const QString &detail = {});
        Kind kind() const { return m_kind; }

        // What a failed Secret Service call means, from the error libsecret gave: `abandoned`
        // when the store's own calls were cancelled, `storing` for the call that adds an item
        // to the default collection (the only object it names that may be missing).
        static KeychainError from(const GError *error, bool abandoned, bool storing = false);

    private:
        Kind m_kind;
    };

    explicit KeychainStore(QString service);
    ~KeychainStore();
    KeychainStore(const KeychainStore &) = delete;
    KeychainStore &operator=(const KeychainStore &) = delete;

    const QString &service() const { return m_service; }

    // A stored text and its item's attribute "scope": what the secret was stored for (the
    // provider and address an API key belongs to), empty when it carries none.
    struct Entry {
        QString text;
        QString scope;
        bool operator==(const Entry &) const = default;
    };

    // The stored text, or nothing when there is no item, the service refuses the query or
    // the stored bytes are not UTF-8. An item may hold the empty text.
    std::optional<QString> string(const QString &account);
    // The same with the item's scope.
    std::optional<Entry> entry(const QString &account);
    // Updates every item of the account (keeping its label and its other attributes, its
    // scope too unless a scope is given) or creates one in the default collection. The empty
    // value deletes the account's items instead. True when the account now holds the value
    // (or, for the empty value, has no item).
    bool setString(const QString &value, const QString &account, const QString &scope = QString());
    // True when the account's items were removed or there was none.
    bool deleteItem(const QString &account);

    // Why the latest call failed, or nothing when it succeeded.
    const std::optional<KeychainError> &lastError() const { return m_lastError; }

    // The call under way gives up at once (a prompt it waits on is dismissed), and every later
    // call fails at once: the application is quitting and waits for no Secret Service. Any
    // thread; for good.
    void abandonCalls();

private:
    QString m_service;
    std::optional<KeychainError> m_lastError;
    // Cancelled by abandonCalls(); every call passes it on to the Secret Service.
    GCancellable *m_cancellable;
};
