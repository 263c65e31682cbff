#pragma once

#include "Shell/SecretStore.h"

#include <QHash>

// Secrets that live only as long as the process: the store of a test root.
class InMemorySecretStore : public SecretStore {
public:
    std::optional<QString> string(const QString &account) override;
    bool setString(const QString &value, const QString &account) override;
    QString lastFailure() const override { return {}; }

private:
    QHash<QString, QString> m_values;
};
