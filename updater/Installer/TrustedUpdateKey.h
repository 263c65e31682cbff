#pragma once

#include <QByteArray>
#include <optional>

// The Ed25519 public key (PEM) whose seal the installer accepts, built into the program
// and never read from a package; nothing when the build has none.
namespace TrustedUpdateKey {

std::optional<QByteArray> pem();

} // namespace TrustedUpdateKey
