#pragma once

#include "SecretStore.h"

class KeychainStore;

// The user's secrets in the Secret Service (KeychainStore), for the normal data root.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(KeychainStore &keychain);

    std::optional<QString> string(const QString &account) override;
    bool setString(const QString &value, const QString &account) override;
    QString lastFailure() const override;

private:
    KeychainStore &m_keychain;
};
