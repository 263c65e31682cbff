#pragma once

#include <QString>

// The Notes folder the user imports from, kept in the user defaults; its value is used as
// typed, untrimmed.
class NotesSyncFolder {
public:
    static inline const QString defaultsKey = QStringLiteral("notesSyncFolder");
    static inline const QString defaultName = QStringLiteral("zavelo同步版");

    static QString stored();
    static void store(const QString &name);
};
