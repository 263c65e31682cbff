/*
 * Keeps one text setting in the user defaults, with defaultName passed as the fallback for
 * reading.
 */
#include "Import/NotesSyncFolder.h"

#include "Core/Extensions/UserDefaults.h"

QString NotesSyncFolder::stored()
{
    return UserDefaults::standard()->value(defaultsKey, defaultName).toString();
}

void NotesSyncFolder::store(const QString &name)
{
    UserDefaults::standard()->setValue(defaultsKey, name);
}
