#pragma once

#include <QSettings>
#include <memory>

// The user defaults store: small preferences of the user that live outside the data root
// (organisation "corvane", application "Zavelo"). Each call gives a fresh handle; handles
// of one process share one cache, so a value written through one is read through any
// other at once. Safe to use from any thread, one handle per thread.
namespace UserDefaults {

inline const QString organization = QStringLiteral("corvane");
inline const QString application = QStringLiteral("Zavelo");

std::unique_ptr<QSettings> standard();

} // namespace UserDefaults
