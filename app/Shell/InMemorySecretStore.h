#pragma once

#include "Shell/SecretStore.h"

#include <QHash>

// Secrets that live only as long as the process: the store of a test root.
class InMemorySecretStore : public SecretStore {
public:
    std::optional<Secret> secret(const QString &account) override;
    bool setSecret(const QString &value, const QString &account, const QString &scope) override;
    QString lastFailure() const override { return {}; }

private:
    QHash<QString, Secret> m_secrets;
};
