#pragma once

#include <QObject>
#include <QVariant>
#include <functional>

// The object the page's message shim talks to over the web channel: each message goes on,
// by name, to the view that owns it.
class MermaidMessageBridge : public QObject
{
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString &name, const QVariant &body)>;
    MermaidMessageBridge(Receiver receiver, QObject *parent);

public Q_SLOTS:
    void mermaidHeight(const QVariant &body);
    void mermaidSVG(const QVariant &body);

private:
    Receiver m_receiver;
};
