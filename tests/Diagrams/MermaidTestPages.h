#pragma once

#include "Diagrams/Engine/MermaidPages.h"
#include "Diagrams/MermaidRendererClient.h"
#include "support/TempRoot.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QtTest/QTest>
#include <memory>
#include <optional>

// Stand-in pages in a temporary root, for the pages run in the test process and for the
// renderer program alike: "mermaid.html" shows its source as markup, and a source starting
// "post:" posts a height of 123 and an SVG of the source; "svg.html" shows its content as
// markup. Restores the bundled root when done.
class MermaidTestPages
{
public:
    explicit MermaidTestPages(bool withPages = true)
    {
        if (withPages) {
            m_root.write(QStringLiteral("mermaid.html"), QByteArray(R"(<!doctype html><html><body><script>
const code = window.__zaveloMermaidCode || '';
document.body.innerHTML = code.startsWith('post:') ? '' : code;
if (code.startsWith('post:')) {
  window.webkit.messageHandlers.mermaidHeight.postMessage(123);
  window.webkit.messageHandlers.mermaidSVG.postMessage('<svg>' + code + '</svg>');
}
</script></body></html>)"));
            m_root.write(QStringLiteral("Mermaid/svg.html"), QByteArray(R"(<!doctype html><html><body><script>
document.body.innerHTML = window.__zaveloMermaidContent || '';
</script></body></html>)"));
        }
        MermaidPages::setResourceRoot(m_root.path());
        MermaidRendererClient::shared().setPagesFolder(m_root.path());
    }
    ~MermaidTestPages()
    {
        MermaidPages::setResourceRoot(QStringLiteral(":/Mermaid"));
        MermaidRendererClient::shared().setPagesFolder(QString());
    }

    QString path() const { return m_root.path(); }
    // Puts another page in place of one of them.
    void replace(const QString &name, const QByteArray &page) { m_root.write(name, page); }

private:
    TempRoot m_root;
};

// The value of `script` in `page`, waiting on the event loop for the answer.
inline QVariant mermaidTestEvaluate(QWebEnginePage *page, const QString &script)
{
    // Shared, so an answer arriving after the wait gave up writes into live memory.
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 20000))
        return QStringLiteral("no answer");
    return **answer;
}
