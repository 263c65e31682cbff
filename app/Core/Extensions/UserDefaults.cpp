#include "Core/Extensions/UserDefaults.h"

#include "Core/Extensions/Logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <exception>
#include <mutex>

namespace UserDefaults {

namespace {

struct WriteGate {
    std::mutex mutex;
    std::function<void(const QString &)> prepare;
};

WriteGate &writeGate()
{
    static WriteGate gate;
    return gate;
}

// A handle whose changes pass the write gate first. Qt writes a handle's changes when it
// handles the update request the first change posted to the handle, at the latest when the
// handle goes: the request is taken here first.
class GatedSettings : public QSettings {
public:
    using QSettings::QSettings;
    ~GatedSettings() override { QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && !mayWrite())
            clear();
        return QSettings::event(event);
    }

private:
    bool mayWrite() const
    {
        std::function<void(const QString &)> prepare;
        {
            WriteGate &gate = writeGate();
            const std::lock_guard lock(gate.mutex);
            prepare = gate.prepare;
        }
        if (!prepare)
            return true;
        try {
            prepare(fileName());
            return true;
        } catch (const std::exception &error) {
            qCCritical(Logger::app).noquote()
                << QStringLiteral("设置未保存：%1").arg(Logger::privateValue(QString::fromUtf8(error.what())));
            return false;
        }
    }
};

} // namespace

std::unique_ptr<QSettings> standard()
{
    return std::make_unique<GatedSettings>(organization, application);
}

void setBeforeWriting(std::function<void(const QString &file)> prepare)
{
    WriteGate &gate = writeGate();
    const std::lock_guard lock(gate.mutex);
    gate.prepare = std::move(prepare);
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
