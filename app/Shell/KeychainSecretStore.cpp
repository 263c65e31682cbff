#include "Shell/KeychainSecretStore.h"

KeychainSecretStore::KeychainSecretStore(QString service) : m_keychain(std::move(service)) {}

std::optional<QString> KeychainSecretStore::string(const QString &account)
{
    return m_keychain.string(account);
}

bool KeychainSecretStore::setString(const QString &value, const QString &account)
{
    return m_keychain.setString(value, account);
}

QString KeychainSecretStore::lastFailure() const
{
    const auto &error = m_keychain.lastError();
    return error ? error->message() : QString();
}

void KeychainSecretStore::abandonCalls()
{
    m_keychain.abandonCalls();
}
