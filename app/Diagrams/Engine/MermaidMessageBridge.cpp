/*
 * Passes each call from the page to the receiver along with the slot's own name, so one function
 * can handle both messages.
 */
#include "Diagrams/Engine/MermaidMessageBridge.h"

MermaidMessageBridge::MermaidMessageBridge(Receiver receiver, QObject *parent)
    : QObject(parent)
    , m_receiver(std::move(receiver))
{
}

void MermaidMessageBridge::mermaidHeight(const QVariant &body)
{
    m_receiver(QStringLiteral("mermaidHeight"), body);
}

void MermaidMessageBridge::mermaidSVG(const QVariant &body)
{
    m_receiver(QStringLiteral("mermaidSVG"), body);
}
