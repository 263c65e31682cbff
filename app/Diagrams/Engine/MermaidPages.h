#pragma once

#include <QString>
#include <QUrl>

// The two bundled diagram pages and the texts handed to them: "mermaid.html" renders a
// source, "svg.html" shows an SVG rendered earlier. Both read one global set before their own
// scripts run and keep the diagram as `#diagram svg` inside `.wrap`.
namespace MermaidPages {

inline constexpr auto codeGlobal = "__zaveloMermaidCode";
inline constexpr auto contentGlobal = "__zaveloMermaidContent";

// The folder the pages are looked up in: ":/Mermaid" unless a test points elsewhere.
void setResourceRoot(const QString &root);
QString resourceRoot();

// The page `name.extension` at the top of the root, else in its subfolder "Mermaid", else an
// empty URL.
QUrl templateURL(const QString &name, const QString &extension);

// `text` as a JSON string literal, or "" when it cannot be encoded.
QString encodedLiteral(const QString &text);
// "window.<global> = <literal>;"
QString globalScript(const char *global, const QString &value);

// The bordered box shown when the mermaid page is missing, with `message` escaped.
QString errorHTML(const QString &message);
QString missingTemplateMessage();

} // namespace MermaidPages
