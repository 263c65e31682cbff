#include "Shell/InMemorySecretStore.h"

std::optional<QString> InMemorySecretStore::string(const QString &account)
{
    const auto found = m_values.constFind(account);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

bool InMemorySecretStore::setString(const QString &value, const QString &account)
{
    if (value.isEmpty())
        m_values.remove(account);
    else
        m_values.insert(account, value);
    return true;
}
