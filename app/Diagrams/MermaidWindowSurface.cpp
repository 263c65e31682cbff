#include "Diagrams/MermaidWindowSurface.h"

#include <QQuickWidget>
#include <QString>
#include <QWidget>

namespace MermaidWindowSurface {
namespace {

QString primerName()
{
    return QStringLiteral("mermaidWindowSurface");
}

} // namespace

void prepare(QWidget &window)
{
    if (isPrepared(window))
        return;
    // The kind of widget the web engine puts in a web view, so the window's surface is the one
    // the view asks for; on a platform that composes no texture (offscreen) it asks for none.
    // Never shown, it makes no scene and no graphics context of its own.
    auto *primer = new QQuickWidget(&window);
    primer->setObjectName(primerName());
    primer->setAttribute(Qt::WA_TransparentForMouseEvents);
    primer->setFocusPolicy(Qt::NoFocus);
    primer->hide();
}

bool isPrepared(const QWidget &window)
{
    return window.findChild<QQuickWidget *>(primerName(), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace MermaidWindowSurface
