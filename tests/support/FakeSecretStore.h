#pragma once

#include "Shell/SecretStore.h"

#include <QHash>
#include <QStringList>
#include <condition_variable>
#include <mutex>

// A secret store for tests: values in memory, every call recorded ("get account",
// "set account"), and switches for the ways a real store fails. The application calls it
// on its secret queue's thread: read `values` and `calls` once the calls have run.
class FakeSecretStore : public SecretStore {
public:
    enum class Failure {
        none,
        refusesWrites,    // setString reports failure and stores nothing
        readsBackNothing, // setString reports success, yet the value cannot be read back
        failsEverything,  // every call fails, as without a Secret Service
    };

    QHash<QString, QString> values;
    // The scope each account's value was stored with, when it was given one.
    QHash<QString, QString> scopes;
    QStringList calls;
    Failure failure = Failure::none;

    // Holds every call until open(), as a keyring whose unlock prompt waits for the user or
    // whose daemon never answers; abandonCalls() ends the wait and fails the held calls and
    // every later one.
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    void abandonCalls() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
    }
    // Whether a call waits in hold().
    bool isHoldingACall() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

    std::optional<Secret> secret(const QString &account) override
    {
        if (!waitUntilOpen())
            return std::nullopt;
        calls.append(QStringLiteral("get ") + account);
        if (failure == Failure::readsBackNothing || failure == Failure::failsEverything || !values.contains(account))
            return std::nullopt;
        return Secret{values.value(account), scopes.value(account)};
    }

    bool setSecret(const QString &value, const QString &account, const QString &scope) override
    {
        if (!waitUntilOpen())
            return false;
        calls.append(QStringLiteral("set ") + account);
        if (failure == Failure::refusesWrites || failure == Failure::failsEverything)
            return false;
        if (value.isEmpty()) {
            values.remove(account);
            scopes.remove(account);
            return true;
        }
        values.insert(account, value);
        if (!scope.isEmpty())
            scopes.insert(account, scope);
        return true;
    }

    QString lastFailure() const override
    {
        const std::lock_guard lock(m_mutex);
        return failure == Failure::none && !m_abandoned ? QString() : QStringLiteral("无法连接系统钥匙串");
    }

private:
    // False once the calls are abandoned.
    bool waitUntilOpen()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, [this] { return !m_held || m_abandoned; });
        --m_waiting;
        return !m_abandoned;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_abandoned = false;
    int m_waiting = 0;
};
