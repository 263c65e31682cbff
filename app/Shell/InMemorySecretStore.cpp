/*
 * Keeps secrets in a hash keyed by account, where storing an empty value deletes the entry.
 */
#include "Shell/InMemorySecretStore.h"

std::optional<SecretStore::Secret> InMemorySecretStore::secret(const QString &account)
{
    const auto found = m_secrets.constFind(account);
    if (found == m_secrets.cend())
        return std::nullopt;
    return *found;
}

bool InMemorySecretStore::setSecret(const QString &value, const QString &account, const QString &scope)
{
    if (value.isEmpty()) {
        m_secrets.remove(account);
        return true;
    }
    // Creates the entry for a new account, whose scope stays empty if none is given.
    Secret &stored = m_secrets[account];
    stored.value = value;
    if (!scope.isEmpty())
        stored.scope = scope;
    return true;
}
