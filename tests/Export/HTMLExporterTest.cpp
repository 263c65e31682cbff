/*
 * Pins down the HTML that memos are exported as, byte for byte. One fixture memo with many kinds
 * of attachment goes through two renderings: a fragment that points at image files by path, and a
 * complete page that embeds attachment content as Base64 data URLs. The page is taken as a string,
 * streamed to a device and saved to a file, and the three must agree. A last test covers the box
 * put around Markdown meant for the clipboard.
 */
#include "Export/HTMLExporter.h"

#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/FileError.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QDate day(2026, 5, 26);
const QDate otherDay(2026, 5, 25);
// The page prints its creation time, so the tests pass a fixed one instead of reading the clock.
const QDateTime now(QDate(2026, 5, 26), QTime(18, 7));

// A memo with a heading and bold text, a hidden and a visible tag, and attachments of every
// kind: an upper-case image extension, a name that needs escaping, audio, a non-image
// extension, a missing file, a name leading out of the day, a link (followed, as every read
// of the root) and a pipe.
class HTMLExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.write(QStringLiteral("2026-05-26/a.JPG"), QByteArray("JPG"));
        root.write(QStringLiteral("2026-05-26/q\"&<>.png"), QByteArray("PNG"));
        root.write(QStringLiteral("2026-05-26/rec.m4a"), QByteArray("AUD"));
        root.write(QStringLiteral("2026-05-26/x.jpe"), QByteArray("JPE"));
        root.write(QStringLiteral("secret/id_rsa"), QByteArray("KEY"));
        // The link's target lies outside the day folder. Its content KEY turns up on the page as
        // S0VZ, which shows that the link was followed, while the same file named as
        // ../secret/id_rsa is left out.
        QFile::link(root.filePath(QStringLiteral("secret/id_rsa")),
                    root.filePath(QStringLiteral("2026-05-26/link.png")));
        ::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("2026-05-26/pipe.png"))).constData(), 0600);

        memo.seqNumber = 7;
        memo.time = QStringLiteral("09:05");
        memo.body = QStringLiteral("# T\nhello **b**");
        memo.tags = {QStringLiteral("工作"), QStringLiteral("_flomo_import")};
        memo.setAttachments({QStringLiteral("a.JPG"), QStringLiteral("q\"&<>.png"), QStringLiteral("rec.m4a"),
                             QStringLiteral("x.jpe"), QStringLiteral("missing.png"), QStringLiteral("../secret/id_rsa"),
                             QStringLiteral("link.png"), QStringLiteral("pipe.png")});
    }

    QString dayPath(const QString &name) const { return root.filePath(QStringLiteral("2026-05-26/") + name); }

    // Declared before attachments, which is built from its path: members are initialized in
    // declaration order.
    TempRoot root;
    AttachmentManager attachments{DiskPaths(root.path())};
    Memo memo;
};

// The memo's HTML file declares its encoding first, so a browser opening it alone reads its
// Chinese as UTF-8; the fragment follows.
TEST_F(HTMLExporterTest, FragmentOfOneMemo)
{
    // The fragment does not need an image to exist: missing.png keeps its tag with no file behind
    // it. Dropped are rec.m4a and x.jpe, which have no image extension, the pipe, and the name
    // leading out of the day. Names are escaped in both src and alt, and the tag that starts with
    // an underscore is shown here.
    const QString expected =
        QStringLiteral("<meta charset=\"utf-8\">\n<div class=\"memo\">\n    <div class=\"time\">2026-05-26 09:05</div>\n"
                       "    <div class=\"body\"><h1>T</h1>\n<p>hello <strong>b</strong></p></div>\n"
                       "    <div class=\"images\"><img src=\"")
        + dayPath(QStringLiteral("a.JPG")) + QStringLiteral("\" alt=\"a.JPG\">\n<img src=\"")
        + dayPath(QStringLiteral("q&quot;&amp;&lt;&gt;.png"))
        + QStringLiteral("\" alt=\"q&quot;&amp;&lt;&gt;.png\">\n<img src=\"") + dayPath(QStringLiteral("missing.png"))
        + QStringLiteral("\" alt=\"missing.png\">\n<img src=\"") + dayPath(QStringLiteral("link.png"))
        + QStringLiteral("\" alt=\"link.png\">\n</div>\n    <div class=\"tags\"><span class=\"tag\">工作</span> "
                         "<span class=\"tag\">_flomo_import</span></div>\n</div>");
    EXPECT_EQ(HTMLExporter::exportMemo(memo, day, attachments), expected);

    // With no body, images or tags the block keeps its lines: the body div is empty and the other
    // two leave just their indentation. The time is text from the memo, so it is escaped.
    Memo bare;
    bare.time = QStringLiteral("<b>");
    EXPECT_EQ(HTMLExporter::exportMemo(bare, day, attachments),
              QStringLiteral("<meta charset=\"utf-8\">\n<div class=\"memo\">\n    <div class=\"time\">2026-05-26 &lt;b&gt;</div>\n"
                             "    <div class=\"body\"></div>\n    \n    \n</div>"));
}

// The page up to the date line, kept as literal text because the tests compare it exactly: a
// change to the exporter's styles has to be repeated here. It ends with the newline after the h1.
const char pageHead[] = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Zavelo 导出</title>
<style type="text/css">
* { margin: 0; padding: 0; }
body { background: #fafafa; }
header, .memos { width: 600px; margin: 0 auto; }
header { padding: 40px 0 10px; }
header h1 { font-size: 18px; color: #454545; font-weight: 600; }
header .date { font-size: 12px; color: #9d9d9d; margin-top: 6px; }
.memo { margin: 16px 0; background: #fff; padding: 20px 24px; border-radius: 6px; word-wrap: break-word; }
.memo:hover { box-shadow: 0 2px 10px #dddddd; }
.memo .time { color: #8d8d8d; font-size: 12px; margin-bottom: 8px; }
.memo .content { color: #323232; font-size: 14px; }
.memo .content p { line-height: 1.8; min-height: 20px; margin: 0 0 8px; }
.memo .content h1, .memo .content h2, .memo .content h3 { margin: 12px 0 6px; line-height: 1.5; }
.memo .content h1 { font-size: 20px; }
.memo .content h2 { font-size: 17px; }
.memo .content h3 { font-size: 15px; }
.memo .content ul, .memo .content ol { padding-inline-start: 22px; margin: 0; }
.memo .content li { line-height: 1.8; }
.memo .content blockquote { border-left: 3px solid #e0e0e0; padding: 4px 14px; color: #8d8d8d; margin: 8px 0; }
.memo .content pre { background: #f6f6f6; padding: 12px 16px; border-radius: 4px; overflow-x: auto; font-size: 13px; margin: 8px 0; }
.memo .content code { background: #f0f0f0; padding: 0.2em 0.4em; border-radius: 3px; font-size: 0.85em; }
.memo .content pre code { background: transparent; padding: 0; }
.memo .content a { color: #30cf79; text-decoration: none; }
.memo .content a:hover { text-decoration: underline; }
.memo .files { margin-top: 4px; }
.memo .files img { max-width: 100%; border: 1px solid #e6e6e6; border-radius: 4px; margin: 6px 0; }
</style>
</head>
<body>
<header>
<h1>Zavelo 导出</h1>
)";

TEST_F(HTMLExporterTest, PageOfThreeMemosFromTwoDays)
{
    Memo second;
    second.time = QStringLiteral("<i>");
    // The marker on the last line has to come out as visible escaped text; passed through as it
    // is, a browser would take it for an HTML comment and hide it.
    second.body = QStringLiteral("two\n\n---\n<!-- original-base64:YQ== -->");
    Memo third;
    third.time = QStringLiteral("23:59");
    third.body = QStringLiteral("three");
    const QList<MemoEntry> entries{{day, memo}, {day, second}, {otherDay, third}};

    // Unlike the fragment, the page needs the content, so missing.png leaves no tag, and neither
    // do the pipe and the name leading out of the day. What can be read is embedded whatever its
    // type: the three bytes AUD become QVVE under application/octet-stream. Tags are not printed,
    // a memo without attachments leaves a line of two spaces, and memos follow in the order given
    // with no heading per day.
    const QString expected =
        QString::fromUtf8(pageHead)
        + QStringLiteral(
            "<div class=\"date\">共 3 条记录 · 生成于 2026.5.26 18:07</div>\n</header>\n<div class=\"memos\">\n"
            "<div class=\"memo\">\n  <div class=\"time\">2026-05-26 09:05</div>\n"
            "  <div class=\"content\"><h1>T</h1>\n<p>hello <strong>b</strong></p></div>\n"
            "  <div class=\"files\">\n"
            "<img src=\"data:image/jpeg;base64,SlBH\" alt=\"a.JPG\">\n"
            "<img src=\"data:image/png;base64,UE5H\" alt=\"q&quot;&amp;&lt;&gt;.png\">\n"
            "<img src=\"data:application/octet-stream;base64,QVVE\" alt=\"rec.m4a\">\n"
            "<img src=\"data:application/octet-stream;base64,SlBF\" alt=\"x.jpe\">\n"
            "<img src=\"data:image/png;base64,S0VZ\" alt=\"link.png\">\n"
            "  </div>\n</div>\n"
            "<div class=\"memo\">\n  <div class=\"time\">2026-05-26 &lt;i&gt;</div>\n"
            "  <div class=\"content\"><p>two</p>\n<hr>\n<p>&lt;!-- original-base64:YQ== --&gt;</p></div>\n  \n</div>\n"
            "<div class=\"memo\">\n  <div class=\"time\">2026-05-25 23:59</div>\n"
            "  <div class=\"content\"><p>three</p></div>\n  \n</div>\n"
            "</div>\n</body>\n</html>");
    const QString page = HTMLExporter::exportMemosFlomo(entries, attachments, now);
    EXPECT_EQ(page, expected);

    // The streamed page is the same bytes.
    QBuffer streamed;
    streamed.open(QIODevice::WriteOnly);
    EXPECT_TRUE(HTMLExporter::writeMemosFlomo(streamed, entries, attachments, now));
    EXPECT_EQ(streamed.data(), expected.toUtf8());
}

TEST_F(HTMLExporterTest, EmptyPageAndFailedWrite)
{
    // An empty list still gives a full page with a count of 0; the container holds one empty line
    // where the memos would be.
    const QString expected = QString::fromUtf8(pageHead)
        + QStringLiteral("<div class=\"date\">共 0 条记录 · 生成于 2026.5.26 18:07</div>\n</header>\n"
                         "<div class=\"memos\">\n\n</div>\n</body>\n</html>");
    EXPECT_EQ(HTMLExporter::exportMemosFlomo({}, attachments, now), expected);

    QBuffer readOnly;
    // A QBuffer opened for reading refuses writes, which plays the part of a failing device; the
    // failure must come back as false.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(HTMLExporter::writeMemosFlomo(readOnly, {{day, memo}}, attachments, now));
}

// Every extension of the MIME table, in either case, on the page; the fragment shows only
// the image ones.
TEST_F(HTMLExporterTest, MimeTypesOfEmbeddedAttachments)
{
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("a.jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("b.PNG"), QStringLiteral("image/png")},
        {QStringLiteral("c.Gif"), QStringLiteral("image/gif")},
        {QStringLiteral("d.webp"), QStringLiteral("image/webp")},
        {QStringLiteral("e.heic"), QStringLiteral("image/heic")},
        {QStringLiteral("f.jpe"), QStringLiteral("application/octet-stream")},
        {QStringLiteral("noext"), QStringLiteral("application/octet-stream")},
    };
    Memo mixed;
    for (const auto &[name, type] : cases) {
        root.write(QStringLiteral("2026-05-26/") + name, QByteArray("x"));
        mixed.editAttachments().append(name);
    }
    const QString page = HTMLExporter::exportMemosFlomo({{day, mixed}}, attachments, now);
    const QString fragment = HTMLExporter::exportMemo(mixed, day, attachments);
    for (const auto &[name, type] : cases) {
        SCOPED_TRACE(name.toStdString());
        // The single byte x is eA== in Base64. None of these names holds a character that needs
        // escaping, so they are compared as they are.
        EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"data:") + type + QStringLiteral(";base64,eA==\" alt=\"")
                                  + name + QStringLiteral("\">\n")));
        // Compares two booleans: the name must appear in the fragment exactly when its type is an
        // image type. So f.jpe and noext are on the page but not in the fragment.
        EXPECT_EQ(fragment.contains(QStringLiteral("alt=\"") + name + QLatin1Char('"')),
                  type.startsWith(QStringLiteral("image/")));
    }
}

TEST_F(HTMLExporterTest, SavedPageIsWholeOrNotWritten)
{
    const QList<MemoEntry> entries{{day, memo}};
    // An earlier file is in the way, so the save has to replace its content in full.
    root.write(QStringLiteral("out/page.html"), QByteArray("old"));
    HTMLExporter::saveMemosFlomo(root.filePath(QStringLiteral("out/page.html")), entries, attachments, now);
    EXPECT_EQ(root.read(QStringLiteral("out/page.html")),
              HTMLExporter::exportMemosFlomo(entries, attachments, now).toUtf8());

    try {
        // The parent folder does not exist. The save must throw an error that names the file
        // without its folder, and it must not create the folder.
        HTMLExporter::saveMemosFlomo(root.filePath(QStringLiteral("missing/page.html")), entries, attachments, now);
        ADD_FAILURE() << "no error";
    } catch (const FileError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法保存文件“page.html”："))) << error.what();
    }
    EXPECT_FALSE(root.exists(QStringLiteral("missing")));
}

TEST(ClipboardHtmlTest, WrapsTheClipboardRenderingInTheDarkBox)
{
    const QString html = HTMLExporter::exportClipboardHTML(QStringLiteral("- a"));
    // The first line, newline included, is the box's opening tag. It is taken from the output and
    // checked by size and beginning, which spares repeating the whole style here.
    const QString opening = html.left(html.indexOf(QLatin1Char('\n')) + 1);
    EXPECT_EQ(opening.toUtf8().size(), 202);
    EXPECT_TRUE(opening.startsWith(QStringLiteral("<div style=\"background:#000000;color:#f4f4f4;")));
    EXPECT_EQ(html.mid(opening.size()), QStringLiteral("<ul>\n<li>a</li>\n</ul>\n</div>"));
    // Empty Markdown still gets its box: the newline before the closing div follows a rendering
    // that is empty.
    EXPECT_EQ(HTMLExporter::exportClipboardHTML(QString()), opening + QStringLiteral("\n</div>"));
}

} // namespace
