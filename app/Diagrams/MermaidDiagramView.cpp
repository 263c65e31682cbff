/*
 * Shows one diagram in a web view by loading a bundled page together with two scripts: a message
 * shim and a global holding either finished SVG or the diagram's source. setCode picks the page by
 * asking the render cache, and loadPage swaps the scripts and loads it. The page answers through
 * the web channel to receiveMessage, which passes heights to the owner and stores SVG under the
 * source last set, so a later view of that source can start from finished markup.
 */
#include "Diagrams/MermaidDiagramView.h"

#include "Diagrams/MermaidMessageBridge.h"
#include "Diagrams/MermaidPages.h"
#include "Diagrams/MermaidRenderCache.h"
#include "Diagrams/MermaidWebPage.h"
#include "Diagrams/MermaidWebProfile.h"

#include <QWebChannel>
#include <QWebEngineScriptCollection>

MermaidDiagramView::MermaidDiagramView(QWidget *parent)
    : QWebEngineView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    auto *page = new MermaidWebPage(this);
    m_channel = new QWebChannel(page);
    m_channel->registerObject(QStringLiteral("mermaidBridge"),
                              new MermaidMessageBridge(
                                  [this](const QString &name, const QVariant &body) { receiveMessage(name, body); },
                                  m_channel));
    page->setWebChannel(m_channel);
    setPage(page);
}

void MermaidDiagramView::setOnRenderedHeight(std::function<void(double)> action)
{
    m_onRenderedHeight = std::move(action);
}

void MermaidDiagramView::setCode(const QString &code)
{
    // m_lastCode starts without a value, so the first call gets through even for an empty source.
    if (m_lastCode == code)
        return;
    m_lastCode = code;
    const QString cached = MermaidRenderCache::shared().svg(code);
    // A cached SVG whose page is missing falls through to rendering from source.
    const QUrl svgPage = cached.isEmpty() ? QUrl() : MermaidPages::templateURL(QStringLiteral("svg"), QStringLiteral("html"));
    if (!svgPage.isEmpty()) {
        loadPage(svgPage, MermaidPages::contentGlobal, cached);
        return;
    }
    const QUrl mermaidPage = MermaidPages::templateURL(QStringLiteral("mermaid"), QStringLiteral("html"));
    if (mermaidPage.isEmpty()) {
        // The scripts of the diagram shown before would otherwise run in the error page too.
        page()->scripts().clear();
        ++m_loadCount;
        m_loadedPage = QUrl();
        setHtml(MermaidPages::errorHTML(MermaidPages::missingTemplateMessage()));
        return;
    }
    loadPage(mermaidPage, MermaidPages::codeGlobal, code);
}

void MermaidDiagramView::loadPage(const QUrl &pageUrl, const char *global, const QString &value)
{
    QWebEngineScriptCollection &scripts = page()->scripts();
    // Cleared first, since the old global would otherwise stay beside the new one; the scripts
    // must be in place before load.
    scripts.clear();
    scripts.insert(MermaidWebProfile::messageShim());
    scripts.insert(MermaidWebProfile::globalDefinition(global, value));
    ++m_loadCount;
    m_loadedPage = pageUrl;
    load(pageUrl);
}

void MermaidDiagramView::receiveMessage(const QString &name, const QVariant &body)
{
    if (name == QLatin1String("mermaidHeight")) {
        const bool isNumber = body.typeId() == QMetaType::Double || body.typeId() == QMetaType::Int
            || body.typeId() == QMetaType::LongLong || body.typeId() == QMetaType::UInt
            || body.typeId() == QMetaType::ULongLong;
        const double height = isNumber ? body.toDouble() : 0;
        if (height > 0 && m_onRenderedHeight)
            m_onRenderedHeight(std::min(height, maximumHeight));
    } else if (name == QLatin1String("mermaidSVG")) {
        if (body.typeId() == QMetaType::QString && m_lastCode)
            MermaidRenderCache::shared().store(body.toString(), *m_lastCode);
    }
}
