/*
 * Sets up what the diagram pages run in: Chromium flags for the process, one shared profile that
 * keeps cache and cookies in memory, and scripts injected into each new document. prepareProcess
 * comes before the application object is made, shared after it, as the profile is parented to that
 * object.
 */
#include "Diagrams/MermaidWebProfile.h"

#include "Diagrams/MermaidPages.h"
#include "Diagrams/MermaidRequestInterceptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>

namespace MermaidWebProfile {
namespace {

// The script runs in the page's own JavaScript world and ahead of the page's scripts, so the
// globals it defines are there when they look for them. In an isolated world the page would not
// see them.
QWebEngineScript mermaidDocumentScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

void prepareProcess()
{
    // Flags already in the environment are kept, and a process limit set there wins. With the
    // variable unset, trimming removes the leading space and leaves just the one flag.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --renderer-process-limit=1").trimmed());
    // Qt heeds this attribute only when it is set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile *shared()
{
    static QWebEngineProfile *profile = [] {
        auto *made = new QWebEngineProfile(QCoreApplication::instance());
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // The profile does not take ownership of its interceptor, so the interceptor is made its
        // child and goes with it.
        made->setUrlRequestInterceptor(new MermaidRequestInterceptor(made));
        return made;
    }();
    return profile;
}

QWebEngineScript messageShim()
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    // Messages posted before the channel connects are queued and replayed in order once it does.
    // The object published on the channel has to be called mermaidBridge and offer mermaidHeight
    // and mermaidSVG, the names the handlers call on it. Where the transport is not there yet at
    // document creation, connecting waits for DOMContentLoaded.
    const QString shim = QStringLiteral(R"((function () {
  const queue = [];
  let bridge = null;
  const handler = (name) => ({ postMessage(body) {
    if (bridge) bridge[name](body); else queue.push([name, body]);
  } });
  window.webkit = { messageHandlers: { mermaidHeight: handler('mermaidHeight'),
                                       mermaidSVG: handler('mermaidSVG') } };
  const connect = () => new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.mermaidBridge;
    queue.splice(0).forEach(([name, body]) => bridge[name](body));
  });
  if (window.qt && window.qt.webChannelTransport) connect();
  else document.addEventListener('DOMContentLoaded', connect);
})();)");
    // The library goes first because the shim uses its QWebChannel; the newline keeps a closing
    // line comment in it from swallowing the shim.
    return mermaidDocumentScript(QStringLiteral("mermaidMessages"),
                                QString::fromUtf8(channelScript.readAll()) + QLatin1Char('\n') + shim);
}

QWebEngineScript documentScript(const QString &name, const QString &source)
{
    return mermaidDocumentScript(name, source);
}

QWebEngineScript globalDefinition(const char *global, const QString &value)
{
    return mermaidDocumentScript(QString::fromLatin1(global), MermaidPages::globalScript(global, value));
}

} // namespace MermaidWebProfile
