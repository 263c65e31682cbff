/*
 * Forwards to a KeychainStore held by reference, which must outlive this object.
 */
#include "KeychainSecretStore.h"

#include "Core/Storage/KeychainStore.h"

KeychainSecretStore::KeychainSecretStore(KeychainStore &keychain) : m_keychain(keychain) {}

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
    // An empty text stands for no recorded error.
    const auto &error = m_keychain.lastError();
    return error ? error->message() : QString();
}
