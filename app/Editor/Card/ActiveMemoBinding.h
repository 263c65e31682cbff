#pragma once

#include <QObject>
#include <QUuid>
#include <optional>

// The memo the feed's cards treat as active (at most one): one object shared by every card
// of a feed, so that a card becoming active is seen by all others.
class ActiveMemoBinding : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QUuid> &value() const { return m_value; }
    void setValue(const std::optional<QUuid> &value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<QUuid> m_value;
};
