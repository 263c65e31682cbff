#include "Core/Storage/TagConfigStore.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"

namespace {

// Tags are keyed by their NFC form, so a tag typed in another normalisation form finds
// its entry.
std::optional<QString> valueForTag(const QMap<QString, QString> &values, const QString &tag)
{
    const auto found = values.constFind(TextKit::nfc(tag));
    return found == values.cend() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace

TagConfigStore::TagConfigStore(ConfigStore configStore, QObject *parent)
    : QObject(parent), m_configStore(std::move(configStore))
{
    load();
}

void TagConfigStore::setConfig(const TagConfig &config)
{
    m_config = config;
    Q_EMIT configChanged();
}

void TagConfigStore::load()
{
    TagConfig loaded;
    try {
        loaded = m_configStore.load<TagConfig>(filename).value_or(TagConfig());
    } catch (const std::exception &) {
        // The configuration store has kept an undecodable file aside; defaults it is.
    }
    setConfig(loaded);
}

template <typename Change>
void TagConfigStore::changeAndSave(Change change)
{
    change(m_config);
    Q_EMIT configChanged();
    save();
}

void TagConfigStore::setColor(const QString &code, const QString &tag)
{
    changeAndSave([&](TagConfig &config) { config.colors.insert(TextKit::nfc(tag), code); });
}

void TagConfigStore::removeColor(const QString &tag)
{
    changeAndSave([&](TagConfig &config) { config.colors.remove(TextKit::nfc(tag)); });
}

void TagConfigStore::setEmoji(const QString &emoji, const QString &tag)
{
    changeAndSave([&](TagConfig &config) { config.emojis.insert(TextKit::nfc(tag), emoji); });
}

void TagConfigStore::removeEmoji(const QString &tag)
{
    changeAndSave([&](TagConfig &config) { config.emojis.remove(TextKit::nfc(tag)); });
}

void TagConfigStore::moveColor(const QString &from, const QString &to)
{
    const std::optional<QString> color = this->color(from);
    if (!color)
        return;
    changeAndSave([&](TagConfig &config) {
        config.colors.insert(TextKit::nfc(to), *color);
        config.colors.remove(TextKit::nfc(from));
    });
}

std::optional<QString> TagConfigStore::color(const QString &tag) const
{
    return valueForTag(m_config.colors, tag);
}

std::optional<QString> TagConfigStore::emoji(const QString &tag) const
{
    return valueForTag(m_config.emojis, tag);
}

QString TagConfigStore::saveFailureText(const QString &reason)
{
    return QStringLiteral("保存标签设置失败：") + reason;
}

// The change stays in memory for this run whatever happens to the file; a frozen root is
// the restore's doing, which the window already shows. The outcome arrives through the event
// queue even when the write has already ended, never inside the setter that saved.
void TagConfigStore::save()
{
    Background::thenLater(m_configStore.save(m_config, filename), this, [this](QFuture<void> written) {
        try {
            written.waitForFinished();
        } catch (...) {
            if (!ConfigStore::failedForMaintenance(std::current_exception()))
                Q_EMIT saveFailed(saveFailureText(ZaveloError::describe(std::current_exception())));
        }
    });
}
