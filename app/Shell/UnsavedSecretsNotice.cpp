/*
 * Carries account names from one run to the next under a single user defaults key, which remember
 * overwrites and take reads and clears.
 */
#include "Shell/UnsavedSecretsNotice.h"

#include "Core/Extensions/UserDefaults.h"
#include "Shell/AppConfigurationStore.h"

namespace {
const QString unsavedKey = QStringLiteral("unsavedSecretsAtQuit");
} // namespace

namespace UnsavedSecretsNotice {

void remember(const QStringList &accounts)
{
    if (accounts.isEmpty())
        return;
    UserDefaults::standard()->setValue(unsavedKey, accounts);
}

std::optional<QString> take()
{
    const auto settings = UserDefaults::standard();
    const QStringList accounts = UserDefaults::stringList(*settings, unsavedKey);
    if (accounts.isEmpty())
        return std::nullopt;
    // Removed before the text is built, so the next call finds no accounts.
    settings->remove(unsavedKey);
    return AppConfigurationStore::unsavedAtQuitText(accounts);
}

} // namespace UnsavedSecretsNotice
