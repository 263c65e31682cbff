/*
 * Keeps one process-wide root folder and turns page names and diagram text into something a web
 * page can load. templateURL() searches under that root on each call, so changing the root affects
 * only later lookups. globalScript() relies on encodedLiteral() to make arbitrary text valid
 * script source, while errorHTML() escapes its message for markup instead.
 */
#include "Diagrams/Engine/MermaidPages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace MermaidPages {
namespace {

QString &mermaidStoredResourceRoot()
{
    static QString root = QStringLiteral(":/Mermaid");
    return root;
}

QUrl mermaidPagesUrlOf(const QString &path)
{
    // Qt's file classes take ":/Mermaid/svg.html", but a URL needs the scheme spelled out:
    // "qrc:/Mermaid/svg.html".
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace

void setResourceRoot(const QString &root)
{
    mermaidStoredResourceRoot() = root;
}

QString resourceRoot()
{
    return mermaidStoredResourceRoot();
}

QUrl templateURL(const QString &name, const QString &extension)
{
    const QString file = name + QLatin1Char('.') + extension;
    for (const QString &folder : {resourceRoot(), resourceRoot() + QStringLiteral("/Mermaid")}) {
        // With the default root this tries ":/Mermaid/mermaid.html" first, then
        // ":/Mermaid/Mermaid/mermaid.html".
        const QString path = folder + QLatin1Char('/') + file;
        if (QFileInfo(path).isFile())
            return mermaidPagesUrlOf(path);
    }
    return {};
}

QString encodedLiteral(const QString &text)
{
    // A one-element array is the only way QJsonDocument writes a lone string; strip the brackets.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // An empty text still gives four bytes, [""], so anything shorter holds no string at all. For
    // a/b the array is ["a/b"], the cut leaves "a/b", and the result is "a\/b" with its quotes.
    if (json.size() < 4)
        return QStringLiteral("\"\"");
    QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
    // A closing tag inside an inline script would end it; "\/" means the same in JSON.
    literal.replace(QLatin1String("/"), QLatin1String("\\/"));
    return literal;
}

QString globalScript(const char *global, const QString &value)
{
    // Both values go in through one arg() call, so a "%1" inside the diagram text is not taken for
    // a placeholder.
    return QStringLiteral("window.%1 = %2;").arg(QLatin1String(global), encodedLiteral(value));
}

QString errorHTML(const QString &message)
{
    QString escaped = message;
    // The ampersand has to go first: after the others it would turn "&lt;" into "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QStringLiteral("<!doctype html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <style>\n"
                          "    html, body { margin: 0; background: transparent; }\n"
                          "    .wrap {\n      box-sizing: border-box;\n      width: 100%;\n"
                          "      min-height: 250px;\n      padding: 12px;\n"
                          "      border: 1px solid rgba(125, 109, 86, 0.22);\n"
                          "      border-radius: 8px;\n      background: rgba(255, 255, 255, 0.42);\n    }\n"
                          "    pre {\n      white-space: pre-wrap;\n      overflow-wrap: anywhere;\n"
                          "      font: 12px ui-monospace, SFMono-Regular, Menlo, monospace;\n"
                          "      color: #8A5A3C;\n    }\n  </style>\n</head>\n"
                          "<body><div class=\"wrap\"><pre>")
        + escaped + QStringLiteral("</pre></div></body>\n</html>");
}

QString missingTemplateMessage()
{
    return QStringLiteral("未在 App 内找到 mermaid 渲染模板，请重新安装 Zavelo。");
}

} // namespace MermaidPages
