#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StorageClock.h"
#include "Core/Yaml/YamlNode.h"

#include <QFuture>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

// The settings records of one data root, one YAML file each in the root's "_config"
// folder. It knows no record's keys: a record maps itself to and from a YAML node
// (`YamlNode toYaml() const` and `static Record fromYaml(const YamlNode &)`).
//
// Loads read the file directly on the caller's thread (files are only ever replaced
// whole). Saves return at once: the record is encoded on the caller's thread and its file
// replaced atomically on the process's configuration write line (ConfigWriteQueue), in the
// order the saves were made, beside the root's write queue; a load made before that write
// has run reads the record queued. A file that does not decode is copied aside as
// "<file name>.corrupt-<seconds since 1970>", once for each damaged content (a file that
// stays damaged is not copied again at every start), readable by its owner only from the
// copy's creation on, since it may hold what the user once typed into a secret field; the
// damaged file stays until the next save replaces it. The "_config" folder may be a link
// the user made to a folder elsewhere: it is read and written through it (ConfigFolder).
class ConfigStore {
public:
    // `clock` names the corrupt copies (whole seconds since 1970).
    explicit ConfigStore(DiskPaths paths, StorageClock clock = systemClock());

    const DiskPaths &paths() const { return m_paths; }
    QString filePath(const QString &filename) const;

    // The record (the one queued last, while its write has not run), or nothing when the
    // file does not exist. Throws FileError when the file
    // cannot be read or is not UTF-8 (no copy), and the decoding error after keeping the
    // file aside when it does not decode (malformed YAML, several documents, an empty
    // file, a missing key or a value of the wrong type).
    template <typename Record>
    std::optional<Record> load(const QString &filename) const
    {
        std::optional<Record> record;
        loadDocument(filename, [&record](const YamlNode &document) { record = Record::fromYaml(document); });
        return record;
    }

    // Queues writing the record, keys in the order it gives them, non-ASCII text as itself,
    // and returns at once. The future finishes once the file is written, or carries why it
    // was not: DataWriteCoordinator::WriteError (maintenance) when writes are frozen,
    // FileError or YamlError when the folder, the text or the file cannot be made; the
    // previous file is then left as it was.
    template <typename Record>
    QFuture<void> save(const Record &record, const QString &filename) const
    {
        return saveDocument([&record] { return record.toYaml(); }, filename);
    }

    // Whether a save failed only because a restore froze the root's writes: the window
    // already says so, and there is nothing more to tell the user.
    static bool failedForMaintenance(const std::exception_ptr &error);

private:
    void loadDocument(const QString &filename, const std::function<void(const YamlNode &)> &decode) const;
    QFuture<void> saveDocument(const std::function<YamlNode()> &encode, const QString &filename) const;
    void preserveCorruptFile(const QString &path) const;

    const DiskPaths m_paths;
    const StorageClock m_clock;
};
