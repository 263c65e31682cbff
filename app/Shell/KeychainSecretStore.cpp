/*
 * Adapts a KeychainStore to the SecretStore interface by forwarding each call and converting
 * entries and errors to the interface's types.
 */
#include "Shell/KeychainSecretStore.h"

KeychainSecretStore::KeychainSecretStore(QString service) : m_keychain(std::move(service)) {}

std::optional<SecretStore::Secret> KeychainSecretStore::secret(const QString &account)
{
    const std::optional<KeychainStore::Entry> entry = m_keychain.entry(account);
    if (!entry)
        return std::nullopt;
    return Secret{entry->text, entry->scope};
}

bool KeychainSecretStore::setSecret(const QString &value, const QString &account, const QString &scope)
{
    return m_keychain.setString(value, account, scope);
}

QString KeychainSecretStore::lastFailure() const
{
    // The error is optional: with none recorded, the empty string tells the caller that nothing
    // failed.
    const auto &error = m_keychain.lastError();
    return error ? error->message() : QString();
}

void KeychainSecretStore::abandonCalls()
{
    m_keychain.abandonCalls();
}
