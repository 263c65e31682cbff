#pragma once

#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/TagConfig.h"

#include <QObject>

// The tag appearance the views draw with, read once from "tags.yaml" when the store is
// built. The four setters change the settings and write the whole file at once; an
// assignment through setConfig() is announced but not written. A failed write (frozen
// for a restore, a full disk) leaves the change in memory for this run only.
// Main thread only.
class TagConfigStore : public QObject {
    Q_OBJECT
public:
    static inline const QString filename = QStringLiteral("tags.yaml");

    explicit TagConfigStore(ConfigStore configStore, QObject *parent = nullptr);

    const TagConfig &config() const { return m_config; }
    void setConfig(const TagConfig &config);

    // Re-reads the file; a missing or unreadable one gives the defaults.
    void load();

    void setColor(const QString &code, const QString &tag);
    void removeColor(const QString &tag);
    void setEmoji(const QString &emoji, const QString &tag);
    void removeEmoji(const QString &tag);

    std::optional<QString> color(const QString &tag) const;
    std::optional<QString> emoji(const QString &tag) const;
    TagConfig::SortMode sortMode() const { return m_config.sortMode; }

Q_SIGNALS:
    void configChanged();

private:
    // Applies `change` to a copy of the settings, announces it and writes the file.
    template <typename Change>
    void changeAndSave(Change change);
    void save() const;

    const ConfigStore m_configStore;
    TagConfig m_config;
};
