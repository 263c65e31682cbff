/*
 * Collects the symbol names chosen for a range of file extensions and link addresses, and checks
 * that each names a bundled icon that can also be drawn.
 */
#include "Core/AttachmentNamingKit.h"
#include "DesignSystem/DSIcons.h"

#include <gtest/gtest.h>

TEST(AttachmentSymbols, EverySymbolTheNamingKitPicksIsBundled)
{
    QStringList symbols;
    for (const char *extension : {"pdf", "docx", "xlsx", "pptx", "xmind", "zip", "mp3", "mp4", "html", "txt", "json", ""})
        symbols.append(AttachmentNamingKit::fileIcon(QString::fromLatin1(extension)));
    for (const char *address : {"https://youtube.com/x", "https://mp.weixin.qq.com/s/x", "https://example.com"})
        symbols.append(AttachmentNamingKit::linkIcon(QUrl(QString::fromLatin1(address))));
    for (const QString &symbol : symbols) {
        EXPECT_TRUE(DS::Icons::exists(symbol)) << symbol.toStdString();
        // A name may exist while its picture cannot be rendered, so a tinted pixmap is requested
        // too.
        EXPECT_FALSE(DS::Icons::tinted(symbol, {24, 24}, Qt::black).isNull()) << symbol.toStdString();
    }
}
