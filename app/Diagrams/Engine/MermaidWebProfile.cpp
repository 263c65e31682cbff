/*
 * Sets up the web engine in two stages: environment variables before the engine starts, then a
 * single profile built on the first call of shared(). The script builders all go through
 * mermaidDocumentScript(), so they share the same injection point, world and frame rule. The
 * message shim lets a page post its height and SVG before the web channel is connected.
 */
#include "Diagrams/Engine/MermaidWebProfile.h"

#include "Diagrams/Engine/MermaidPages.h"
#include "Diagrams/Engine/MermaidRequestInterceptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <unistd.h>

namespace MermaidWebProfile {
namespace {

QWebEngineScript mermaidDocumentScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own scripts run in the main world; globals defined in an isolated world would be
    // invisible to them.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

void prepareProcess()
{
    prepareEngineEnvironment(::geteuid() == 0);
    qputenv("QT_QUICK_BACKEND", "software");
}

void prepareEngineEnvironment(bool runsAsRoot)
{
    // Only as root, where a sandboxed renderer cannot start at all: a user's own process
    // keeps its sandbox. The pages load nothing but the bundled files (the request filter).
    if (runsAsRoot && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Flags already in the environment are kept, and a switch that is present is not added twice.
    // Trimming drops the leading space left when the variable was empty.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit"))
        flags += " --renderer-process-limit=1";
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

QWebEngineProfile *shared()
{
    static QWebEngineProfile *profile = [] {
        // A profile made without a storage name is off the record. The application object owns it,
        // so that object must exist before the first call.
        auto *made = new QWebEngineProfile(QCoreApplication::instance());
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        made->setUrlRequestInterceptor(new MermaidRequestInterceptor(made));
        return made;
    }();
    return profile;
}

QWebEngineScript messageShim()
{
    // The channel library goes in front of the shim in the same script, so QWebChannel is defined
    // by the time connect() runs.
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    // Messages posted before the channel answers wait in the queue and are replayed in order once
    // the bridge is set; later ones go straight through. The page's channel must offer an object
    // named mermaidBridge with mermaidHeight and mermaidSVG methods. If the transport is not there
    // yet at document creation, connecting waits for DOMContentLoaded.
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
    return mermaidDocumentScript(QStringLiteral("mermaidMessages"),
                                QString::fromUtf8(channelScript.readAll()) + QLatin1Char('\n') + shim);
}

QWebEngineScript documentScript(const QString &name, const QString &source)
{
    return mermaidDocumentScript(name, source);
}

QWebEngineScript globalDefinition(const char *global, const QString &value)
{
    // The global's name also serves as the script's name, which tells it apart in a page's script
    // collection.
    return mermaidDocumentScript(QString::fromLatin1(global), MermaidPages::globalScript(global, value));
}

} // namespace MermaidWebProfile
