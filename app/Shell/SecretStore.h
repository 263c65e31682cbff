#pragma once

#include <QString>
#include <optional>

// Where the secrets of the configuration records are kept, one text per account. The
// application uses the Secret Service on the user's data root and a store of its own in
// memory on a test root, so a test run never reads or changes the user's real secrets.
//
// A secret may be kept with its scope: what it was stored for (the provider and address an
// API key belongs to), so that it is handed only to that use.
//
// A call may block for as long as the store takes to answer (the Secret Service waits for an
// unlock prompt, or never answers): the application calls a store only through its
// SecretQueue, on a thread of its own, one call at a time.
class SecretStore {
public:
    struct Secret {
        QString value;
        // Empty when the secret was stored without one.
        QString scope;
    };

    virtual ~SecretStore() = default;

    // The stored secret, or nothing when there is none or it cannot be read.
    virtual std::optional<Secret> secret(const QString &account) = 0;
    // Stores `value`, with `scope` when one is given (else the account keeps the scope it
    // has); the empty value removes the account's secret. True on success.
    virtual bool setSecret(const QString &value, const QString &account, const QString &scope) = 0;
    // Why the latest call failed, for the log; empty after a success.
    virtual QString lastFailure() const = 0;
    // The call under way gives up as soon as it can and every later call fails at once: the
    // application is quitting. Any thread. A store whose calls never block ignores it.
    virtual void abandonCalls() {}

    // The stored text alone.
    std::optional<QString> string(const QString &account)
    {
        const std::optional<Secret> found = secret(account);
        return found ? std::optional<QString>(found->value) : std::nullopt;
    }
};
