#include "Core/Extensions/UserDefaults.h"

namespace UserDefaults {

std::unique_ptr<QSettings> standard()
{
    return std::make_unique<QSettings>(organization, application);
}

QStringList stringList(const QSettings &settings, const QString &key)
{
    const QVariant stored = settings.value(key);
    switch (stored.typeId()) {
    case QMetaType::QStringList:
    case QMetaType::QVariantList: return stored.toStringList();
    case QMetaType::QString: return stored.toString().isEmpty() ? QStringList() : QStringList{stored.toString()};
    default: return {};
    }
}

} // namespace UserDefaults
