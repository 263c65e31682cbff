#pragma once

#include "Core/Storage/KeychainStore.h"
#include "Shell/SecretStore.h"

// The user's secrets in the Secret Service (a KeychainStore of the application's service),
// for the normal data root.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = KeychainStore::defaultService);

    std::optional<Secret> secret(const QString &account) override;
    bool setSecret(const QString &value, const QString &account, const QString &scope) override;
    QString lastFailure() const override;
    void abandonCalls() override;

private:
    KeychainStore m_keychain;
};
