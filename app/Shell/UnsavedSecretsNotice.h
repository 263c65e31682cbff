#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The secrets a quit left unsaved (the keyring did not answer in time), told at the next
// start: the window is gone by the time a quit knows. Only the accounts are remembered, in
// the user defaults, never a value.
namespace UnsavedSecretsNotice {

// Remembers `accounts` (none: forgets nothing, remembers nothing).
void remember(const QStringList &accounts);
// The text that tells the user, once: the remembered accounts are forgotten.
std::optional<QString> take();

} // namespace UnsavedSecretsNotice
