// A memo body through the export renderer in both modes and the clipboard wrapper: whatever
// the body holds, the HTML carries only the renderer's own tags, and every link target is
// one a browser will not run as script.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Export/HTMLExporter.h"
#include "Export/MarkdownHtmlRenderer.h"

#include <QRegularExpression>

namespace {

// Every tag the renderer writes; attribute values are the fixed styles, the checkbox state
// and an href that cannot hold a double quote.
const QRegularExpression &ownTag()
{
    static const QRegularExpression pattern(QStringLiteral(
        "</?(?:p|h[1-3]|ul|ol|li|blockquote|pre|code|strong|em|table|thead|tbody|tr|th|td|div)(?: style=\"[^\"<>]*\")?>"
        "|<hr>|<ul class=\"checklist\">|<input type=\"checkbox\" (?:checked )?disabled>|<a href=\"[^\"<>]*\">|</a>"));
    return pattern;
}

const QRegularExpression &href()
{
    static const QRegularExpression pattern(QStringLiteral("<a href=\"([^\"]*)\">"));
    return pattern;
}

QString decoded(QString attribute)
{
    attribute.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    attribute.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    attribute.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    attribute.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return attribute;
}

void check(const QString &html, const char *what)
{
    auto links = href().globalMatch(html);
    while (links.hasNext())
        FuzzCheck::require(MarkdownHtmlRenderer::isAllowedLinkTarget(decoded(links.next().captured(1))), what);
    QString rest = html;
    rest.remove(ownTag());
    FuzzCheck::require(!rest.contains(QLatin1Char('<')) && !rest.contains(QLatin1Char('>')), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QString body = FuzzInput::text(data, size);
    check(HTMLExporter::markdownToHTML(body, HTMLExporter::RenderMode::plain), "plain rendering");
    check(HTMLExporter::markdownToHTML(body, HTMLExporter::RenderMode::clipboard), "clipboard rendering");
    check(HTMLExporter::exportClipboardHTML(body), "clipboard wrapper");
    return 0;
}
