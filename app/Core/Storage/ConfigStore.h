#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StorageClock.h"
#include "Core/Yaml/YamlNode.h"

#include <QString>
#include <functional>
#include <optional>

// The settings records of one data root, one YAML file each in the root's "_config"
// folder. It knows no record's keys: a record maps itself to and from a YAML node
// (`YamlNode toYaml() const` and `static Record fromYaml(const YamlNode &)`).
//
// Loads read the file directly on the caller's thread (files are only ever replaced
// whole). Saves run on the root's write queue, inline when already on it, and replace the
// file atomically. A file that does not decode is copied aside once per second as
// "<file name>.corrupt-<seconds since 1970>", readable by its owner only, since it may
// hold what the user once typed into a secret field; the damaged file stays until the
// next save replaces it.
class ConfigStore {
public:
    // `clock` names the corrupt copies (whole seconds since 1970).
    explicit ConfigStore(DiskPaths paths, StorageClock clock = systemClock());

    const DiskPaths &paths() const { return m_paths; }
    QString filePath(const QString &filename) const;

    // The record, or nothing when the file does not exist. Throws FileError when the file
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

    // Writes the record, keys in the order it gives them, non-ASCII text as itself.
    // Throws DataWriteCoordinator::WriteError (maintenance) when writes are frozen, and
    // FileError or YamlError when the folder, the text or the file cannot be made; the
    // previous file is then left as it was.
    template <typename Record>
    void save(const Record &record, const QString &filename) const
    {
        saveDocument([&record] { return record.toYaml(); }, filename);
    }

private:
    void loadDocument(const QString &filename, const std::function<void(const YamlNode &)> &decode) const;
    void saveDocument(const std::function<YamlNode()> &encode, const QString &filename) const;
    void preserveCorruptFile(const QString &path) const;

    const DiskPaths m_paths;
    const StorageClock m_clock;
};
