#pragma once

#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/TagConfig.h"

#include <QObject>

// The tag appearance the views draw with, read once from "tags.yaml" when the store is
// built. The setters change the settings, announce them and queue writing the whole file,
// returning at once (the views draw the new settings meanwhile); an assignment through
// setConfig() is announced but not written. A failed write leaves the change in memory for
// this run only; unless writes are frozen for a restore, saveFailed() says why.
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
    // The colour of `from` moves to `to` (replacing any colour `to` had), in one write;
    // nothing happens when `from` has none.
    void moveColor(const QString &from, const QString &to);

    std::optional<QString> color(const QString &tag) const;
    std::optional<QString> emoji(const QString &tag) const;
    TagConfig::SortMode sortMode() const { return m_config.sortMode; }

    // "保存标签设置失败：" and the reason.
    static QString saveFailureText(const QString &reason);

Q_SIGNALS:
    void configChanged();
    // A write of the file failed for another reason than a restore's freeze.
    void saveFailed(const QString &message);

private:
    // Applies `change` to a copy of the settings, announces it and writes the file.
    template <typename Change>
    void changeAndSave(Change change);
    void save();

    const ConfigStore m_configStore;
    TagConfig m_config;
};
