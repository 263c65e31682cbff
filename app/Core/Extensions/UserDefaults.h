#pragma once

#include <QSettings>
#include <QStringList>
#include <functional>
#include <memory>

// The user defaults store: small preferences of the user that live outside the data root
// (organisation "corvane", application "Zavelo"). Each call gives a fresh handle; handles
// of one process share one cache, so a value written through one is read through any
// other at once. Safe to use from any thread, one handle per thread.
namespace UserDefaults {

inline const QString organization = QStringLiteral("corvane");
inline const QString application = QStringLiteral("Zavelo");

std::unique_ptr<QSettings> standard();

// Before the changes of a handle of standard() reach the store's file, `prepare` is called
// with that file's path: a store kept in a folder made only when first written into (a test
// root's) is made by `prepare`, never by Qt as a plain path. When `prepare` throws, the
// changes are dropped and nothing is written. Replaces the one set before; reads never call it.
void setBeforeWriting(std::function<void(const QString &file)> prepare);

// A list-valued setting. The settings file keeps a one-element list as a plain text, which
// reads back after a restart as that text, not as a list: it counts as the one element.
// Anything else that is no list (absent, a number) reads as an empty list.
QStringList stringList(const QSettings &settings, const QString &key);

} // namespace UserDefaults
