/*
 * Assembles HTML from memos: a fragment for one memo, a full page for many, and a wrapper for the
 * clipboard. The page is produced by writePage and writeMemoBlock, which push chunks into a sink
 * and stop at the first one it refuses. The sink decides where the bytes go, so the in-memory page
 * and the streamed one come from the same code; saveMemosFlomo adds the file handling around the
 * streamed one. Memo bodies are rendered by MarkdownHtmlRenderer, while the other memo text is
 * escaped here before it enters the markup.
 */
#include "Export/HTMLExporter.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Storage/FileError.h"
#include "Export/AttachmentFileReader.h"
#include "Export/HtmlEscaping.h"
#include "Export/MarkdownHtmlRenderer.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <functional>

namespace {

using Sink = std::function<bool(const QByteArray &chunk)>;

MarkdownHtmlRenderer::Mode rendererMode(HTMLExporter::RenderMode mode)
{
    return mode == HTMLExporter::RenderMode::plain ? MarkdownHtmlRenderer::Mode::plain
                                                   : MarkdownHtmlRenderer::Mode::clipboard;
}

// The part after the last dot in lower case: "a.b.JPG" gives "jpg". A name without a dot, or one
// ending in a dot, gives an empty string, which matches no known type.
QString lowerExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString mimeType(const QString &name)
{
    const QString extension = lowerExtension(name);
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    // For these four the extension is also the subtype, so "png" becomes "image/png"; "jpg" needs
    // its own case above because its subtype is spelled "jpeg".
    if (extension == QLatin1String("png") || extension == QLatin1String("gif") || extension == QLatin1String("webp")
        || extension == QLatin1String("heic"))
        return QLatin1String("image/") + extension;
    return QStringLiteral("application/octet-stream");
}

// Decides which attachments exportMemo shows as images. The list holds the same extensions that
// mimeType maps to an image type, so a new format has to be added in both places.
bool isImageName(const QString &name)
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("gif"), QStringLiteral("heic"), QStringLiteral("webp")};
    return extensions.contains(lowerExtension(name));
}

// "yyyy-MM-dd HH:mm" from the memo's day and its own stored time, which is escaped: it
// comes from the file.
QString timeText(const QDate &day, const QString &time)
{
    // Only the day is formatted here. The time is joined on as the text the memo holds and is
    // never parsed, so an odd value shows up as it was written.
    return DateFormatters::isoDate().string(day.startOfDay()) + QLatin1Char(' ') + HtmlEscaping::angleBrackets(time);
}

// The selectors rely on the class names that writeMemoBlock and writePage put in the markup, so a
// class renamed there must be renamed here too. Memo bodies on the page are rendered in plain
// mode, without inline styles, and take their whole look from the ".memo .content" rules.
const char pageStyleSheet[] = "* { margin: 0; padding: 0; }\n"
                              "body { background: #fafafa; }\n"
                              "header, .memos { width: 600px; margin: 0 auto; }\n"
                              "header { padding: 40px 0 10px; }\n"
                              "header h1 { font-size: 18px; color: #454545; font-weight: 600; }\n"
                              "header .date { font-size: 12px; color: #9d9d9d; margin-top: 6px; }\n"
                              ".memo { margin: 16px 0; background: #fff; padding: 20px 24px; border-radius: 6px; "
                              "word-wrap: break-word; }\n"
                              ".memo:hover { box-shadow: 0 2px 10px #dddddd; }\n"
                              ".memo .time { color: #8d8d8d; font-size: 12px; margin-bottom: 8px; }\n"
                              ".memo .content { color: #323232; font-size: 14px; }\n"
                              ".memo .content p { line-height: 1.8; min-height: 20px; margin: 0 0 8px; }\n"
                              ".memo .content h1, .memo .content h2, .memo .content h3 { margin: 12px 0 6px; "
                              "line-height: 1.5; }\n"
                              ".memo .content h1 { font-size: 20px; }\n"
                              ".memo .content h2 { font-size: 17px; }\n"
                              ".memo .content h3 { font-size: 15px; }\n"
                              ".memo .content ul, .memo .content ol { padding-inline-start: 22px; margin: 0; }\n"
                              ".memo .content li { line-height: 1.8; }\n"
                              ".memo .content blockquote { border-left: 3px solid #e0e0e0; padding: 4px 14px; "
                              "color: #8d8d8d; margin: 8px 0; }\n"
                              ".memo .content pre { background: #f6f6f6; padding: 12px 16px; border-radius: 4px; "
                              "overflow-x: auto; font-size: 13px; margin: 8px 0; }\n"
                              ".memo .content code { background: #f0f0f0; padding: 0.2em 0.4em; border-radius: 3px; "
                              "font-size: 0.85em; }\n"
                              ".memo .content pre code { background: transparent; padding: 0; }\n"
                              ".memo .content a { color: #30cf79; text-decoration: none; }\n"
                              ".memo .content a:hover { text-decoration: underline; }\n"
                              ".memo .files { margin-top: 4px; }\n"
                              ".memo .files img { max-width: 100%; border: 1px solid #e6e6e6; border-radius: 4px; "
                              "margin: 6px 0; }\n";

// One memo block of the page. Each attachment goes to the sink in pieces as it is read, so
// at most a piece of it is in memory.
bool writeMemoBlock(const Sink &sink, const MemoEntry &entry, const AttachmentFileReader &reader)
{
    const Memo &memo = entry.memo;
    const QString head = QLatin1String("<div class=\"memo\">\n  <div class=\"time\">") + timeText(entry.date, memo.time)
        + QLatin1String("</div>\n  <div class=\"content\">")
        + HTMLExporter::markdownToHTML(memo.body, HTMLExporter::RenderMode::plain) + QLatin1String("</div>\n  ");
    if (!sink(head.toUtf8()))
        return false;
    // The files div is opened by the first attachment that can be opened, not by the first one
    // listed, so a memo whose attachments are all left out gets no empty div.
    bool filesOpen = false;
    for (const QString &name : memo.attachments()) {
        const UniqueFd file = reader.open(name, entry.date);
        if (!file.isValid())
            continue;
        if (!filesOpen && !sink(QByteArrayLiteral("<div class=\"files\">\n")))
            return false;
        filesOpen = true;
        // Each full piece is 49152 bytes, that is 16384 groups of three, and encodes to 65536
        // characters without padding. Only the last piece can end in "=", so the encoded pieces
        // joined together are one valid Base64 text. fromRawData does not copy the piece, which is
        // fine because toBase64 builds its own buffer before the view goes away.
        const auto encoded = [&sink](QByteArrayView piece) {
            return sink(QByteArray::fromRawData(piece.data(), piece.size()).toBase64());
        };
        // The three writes depend on left-to-right evaluation: the start of the tag, the data,
        // then the closing quote with the alt text. The first failure skips the rest and ends the
        // whole export, since a half-written tag cannot be taken back.
        if (!sink("<img src=\"data:" + mimeType(name).toUtf8() + ";base64,") || !reader.readPieces(file, encoded)
            || !sink("\" alt=\"" + HtmlEscaping::attribute(name).toUtf8() + "\">\n"))
            return false;
    }
    if (filesOpen && !sink(QByteArrayLiteral("  </div>")))
        return false;
    return sink(QByteArrayLiteral("\n</div>"));
}

// Writes the head, then one block per memo, then the closing tags. A false from the sink at any
// point is passed up at once, and what was already written stays with the sink, so the caller has
// to throw it away.
bool writePage(const Sink &sink, const QList<MemoEntry> &memos, const AttachmentManager &attachments,
               const QDateTime &now)
{
    const QString head = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                        "<title>Zavelo 导出</title>\n<style type=\"text/css\">\n")
        + QLatin1String(pageStyleSheet)
        + QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>Zavelo 导出</h1>\n<div class=\"date\">共 ")
        + QString::number(memos.size()) + QStringLiteral(" 条记录 · 生成于 ")
        + DateFormatters::chineseDateTime().string(now) + QLatin1String("</div>\n</header>\n<div class=\"memos\">\n");
    if (!sink(head.toUtf8()))
        return false;
    const AttachmentFileReader reader(attachments);
    for (qsizetype index = 0; index < memos.size(); ++index) {
        // The line break goes before every block but the first, so blocks are separated by it and
        // none trails after the last.
        if (index > 0 && !sink(QByteArrayLiteral("\n")))
            return false;
        if (!writeMemoBlock(sink, memos.at(index), reader))
            return false;
    }
    return sink(QByteArrayLiteral("\n</div>\n</body>\n</html>"));
}

} // namespace

QString HTMLExporter::markdownToHTML(const QString &markdown, RenderMode mode)
{
    return MarkdownHtmlRenderer::render(markdown, rendererMode(mode));
}

// Unlike the page of many memos, this one points at image files by path instead of embedding them,
// so the images show only while the files stay where they are.
QString HTMLExporter::exportMemo(const Memo &memo, const QDate &date, const AttachmentManager &attachments)
{
    const AttachmentFileReader reader(attachments);
    QString images;
    for (const QString &name : memo.attachments()) {
        if (!isImageName(name))
            continue;
        // A file that is missing still gets its tag, because referablePath answers with a path for
        // it; an unsafe name or a file the gate refuses is skipped.
        if (const std::optional<QString> path = reader.referablePath(name, date))
            images += QLatin1String("<img src=\"") + HtmlEscaping::attribute(*path) + QLatin1String("\" alt=\"")
                + HtmlEscaping::attribute(name) + QLatin1String("\">\n");
    }
    QStringList spans;
    for (const QString &tag : memo.tags)
        spans.append(QLatin1String("<span class=\"tag\">") + HtmlEscaping::angleBrackets(tag)
                     + QLatin1String("</span>"));

    // Without images or tags the div is left out, but its line in the result stays, holding only
    // the indent.
    const QString imagesPart =
        images.isEmpty() ? QString() : QLatin1String("<div class=\"images\">") + images + QLatin1String("</div>");
    const QString tagsPart = spans.isEmpty()
        ? QString()
        : QLatin1String("<div class=\"tags\">") + spans.join(QLatin1Char(' ')) + QLatin1String("</div>");
    // The file is opened on its own, without a page around it: the encoding is declared
    // first, or a browser may take the Chinese for another encoding.
    return QLatin1String("<meta charset=\"utf-8\">\n<div class=\"memo\">\n    <div class=\"time\">")
        + timeText(date, memo.time) + QLatin1String("</div>\n    <div class=\"body\">")
        + markdownToHTML(memo.body, RenderMode::plain) + QLatin1String("</div>\n    ") + imagesPart
        + QLatin1String("\n    ") + tagsPart + QLatin1String("\n</div>");
}

QString HTMLExporter::exportMemosFlomo(const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                                       const QDateTime &now)
{
    QByteArray page;
    // The result can be ignored: this sink always returns true, and a sink that refuses is the
    // only thing that makes writePage return false. The whole page gathers in memory here, unlike
    // in writeMemosFlomo.
    writePage(
        [&page](const QByteArray &chunk) {
            page += chunk;
            return true;
        },
        memos, attachments, now);
    return QString::fromUtf8(page);
}

bool HTMLExporter::writeMemosFlomo(QIODevice &out, const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                                   const QDateTime &now)
{
    // A short write counts as a failure too, since the page would go on with a gap in it.
    return writePage([&out](const QByteArray &chunk) { return out.write(chunk) == chunk.size(); }, memos, attachments,
                     now);
}

void HTMLExporter::saveMemosFlomo(const QString &path, const QList<MemoEntry> &memos,
                                  const AttachmentManager &attachments, const QDateTime &now)
{
    QSaveFile file(path);
    // The steps run in this order, and a failed one keeps commit from being reached; QSaveFile
    // then drops its temporary file when it is destroyed, and a file already at the path stays as
    // it was. Both message values go into one arg call, so a "%2" inside the file name is not
    // taken for a placeholder.
    if (!file.open(QIODevice::WriteOnly) || !writeMemosFlomo(file, memos, attachments, now) || !file.commit())
        throw FileError(FileError::Kind::writeFailed,
                        QStringLiteral("无法保存文件“%1”：%2").arg(QFileInfo(path).fileName(), file.errorString()));
}

QString HTMLExporter::exportClipboardHTML(const QString &body)
{
    // The wrapper sets the colours and font that its content inherits. Lists and quotes need this,
    // as the renderer gives them no inline style even in clipboard mode.
    return QLatin1String("<div style=\"background:#000000;color:#f4f4f4;font-family:-apple-system,"
                         "BlinkMacSystemFont,'Segoe UI',PingFang SC,Hiragino Sans GB,Microsoft YaHei,sans-serif;"
                         "font-size:18px;line-height:1.65;padding:0;\">\n")
        + markdownToHTML(body, RenderMode::clipboard) + QLatin1String("\n</div>");
}
