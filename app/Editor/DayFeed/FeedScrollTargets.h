#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// The rows the feed is asked to bring into view: a memo just written (its key set by the
// composer's submit) and a memo the window wants shown. Each change is acted on after the
// call that made it has returned, on the scheduler's clock. Main thread only.
class FeedScrollTargets : public QObject {
    Q_OBJECT
public:
    enum class Alignment { top, center, bottom };
    Q_ENUM(Alignment)
    // How a scroll moves: a memo brought into view glides; each jump button has its own pace.
    enum class Motion { glide, jumpToTop, jumpToBottom };
    Q_ENUM(Motion)

    static constexpr std::chrono::milliseconds externalChangeDelay{120};
    static constexpr std::chrono::milliseconds externalShownDelay{150};
    static constexpr std::chrono::milliseconds externalKeyLifetime{2000};

    explicit FeedScrollTargets(TimerKit::Scheduler scheduler, QObject *parent = nullptr);

    const std::optional<QString> &newlyInsertedKey() const { return m_newlyInsertedKey; }
    // A new key scrolls its row to the top on the next turn and gives the composer focus.
    void setNewlyInsertedKey(const std::optional<QString> &key);

    const std::optional<QString> &externalTargetKey() const { return m_externalTargetKey; }
    // A new key centres its row 0.12 s later, then scrolls as a new memo would; the key is
    // cleared 2 s after that unless a newer one took its place.
    void setExternalTargetKey(const std::optional<QString> &key);
    // The feed came on screen: a held external key is shown again, 0.15 s later.
    void feedShown();

Q_SIGNALS:
    void scrollRequested(const QString &rowKey, FeedScrollTargets::Alignment alignment);
    void focusComposerRequested();
    void newlyInsertedKeyChanged();

private:
    void showExternalTarget(const QString &key);

    TimerKit::Scheduler m_scheduler;
    std::optional<QString> m_newlyInsertedKey;
    std::optional<QString> m_externalTargetKey;
};
