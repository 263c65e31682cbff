#pragma once

#include "SecretStore.h"

#include <QHash>
#include <QStringList>

// A secret store for tests: values in memory, every call recorded ("get account",
// "set account"), and switches for the ways a real store fails.
class FakeSecretStore : public SecretStore {
public:
    enum class Failure {
        none,
        refusesWrites,    // setString reports failure and stores nothing
        readsBackNothing, // setString reports success, yet the value cannot be read back
    };

    QHash<QString, QString> values;
    QStringList calls;
    Failure failure = Failure::none;

    std::optional<QString> string(const QString &account) override
    {
        calls.append(QStringLiteral("get ") + account);
        if (failure == Failure::readsBackNothing || !values.contains(account))
            return std::nullopt;
        return values.value(account);
    }

    bool setString(const QString &value, const QString &account) override
    {
        calls.append(QStringLiteral("set ") + account);
        if (failure == Failure::refusesWrites)
            return false;
        if (value.isEmpty())
            values.remove(account);
        else
            values.insert(account, value);
        return true;
    }

    QString lastFailure() const override
    {
        return failure == Failure::none ? QString() : QStringLiteral("无法连接系统钥匙串");
    }
};
