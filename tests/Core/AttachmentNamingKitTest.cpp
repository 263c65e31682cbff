/*
 * Pins down how attachment names turn into symbols, colours, display names, download names and
 * size labels. The functions under test are called with plain values, so each expectation stands
 * on its own and needs no set-up.
 */
#include "Core/AttachmentNamingKit.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace AttachmentNamingKit;

TEST(AttachmentNamingKit, SymbolsCompareExactlyWhileColoursIgnoreCase)
{
    struct Case {
        const char *extension;
        const char *icon;
        const char *color;
    };
    // "doc" and "#8C8C8C" are what an unknown or empty extension gets. The two lookups are
    // independent: html has a colour but no symbol of its own, and PDF in capitals loses its
    // symbol but keeps its colour.
    const Case cases[] = {
        {"pdf", "doc.richtext", "#FF4D4F"},
        {"PDF", "doc", "#FF4D4F"},
        {"xmind", "brain.head.profile", "#8C8C8C"},
        {"html", "doc", "#FA541C"},
        {"json", "doc", "#1677FF"},
        {"m4a", "waveform", "#EB2F96"},
        {"csv", "tablecells", "#52C41A"},
        {"", "doc", "#8C8C8C"},
        {"flac", "doc", "#8C8C8C"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fileIcon(c.extension), c.icon) << c.extension;
        EXPECT_EQ(typeColorHex(c.extension), c.color) << c.extension;
    }
}

TEST(AttachmentNamingKit, TellsAudioByTheLowerCasedExtension)
{
    EXPECT_TRUE(isAudioFile("a1b2.M4A"));
    EXPECT_TRUE(isAudioFile("voice.ogg"));
    EXPECT_FALSE(isAudioFile("voice.flac"));
    // A name without a dot has no extension, even if the whole name reads like one.
    EXPECT_FALSE(isAudioFile("m4a"));
}

TEST(AttachmentNamingKit, NamesForDisplayAudioAndDownload)
{
    // Without an original name, null included, the label is made from the stored name's extension
    // in capitals.
    EXPECT_EQ(displayName("x.m4a"), QStringLiteral("M4A 文件"));
    EXPECT_EQ(displayName("x.m4a", QString()), QStringLiteral("M4A 文件"));
    // Just the last suffix is cut. Where that would leave nothing, as with ".pdf", the name stays
    // whole.
    EXPECT_EQ(displayName("x.pdf", QStringLiteral("Report.final.pdf")), QStringLiteral("Report.final"));
    EXPECT_EQ(displayName("x.pdf", QStringLiteral(".pdf")), QStringLiteral(".pdf"));
    EXPECT_EQ(displayName("blob"), QStringLiteral("文件"));

    // A non-empty second argument wins as it is, even a single blank. Otherwise the fourth
    // argument is used without its suffix, and if that leaves nothing, the flag chooses between
    // the recording label and the one made from the extension.
    EXPECT_EQ(audioDisplayName("x.m4a", QString(), true, std::nullopt), QStringLiteral("录音"));
    EXPECT_EQ(audioDisplayName("x.m4a", QString(), false, std::nullopt), QStringLiteral("M4A 文件"));
    EXPECT_EQ(audioDisplayName("x.m4a", QStringLiteral(" "), true, std::nullopt), QStringLiteral(" "));
    EXPECT_EQ(audioDisplayName("x.m4a", std::nullopt, true, QStringLiteral("晨会.m4a")), QStringLiteral("晨会"));
    EXPECT_EQ(audioDisplayName("x.m4a", std::nullopt, true, QStringLiteral(".m4a")), QStringLiteral("录音"));
    EXPECT_EQ(audioDisplayName("x.m4a", std::nullopt, false, QStringLiteral("a.b.m4a")), QStringLiteral("a.b"));

    // The slash and both colons, the full-width one too, become hyphens, while the blank stays.
    // The stored name's suffix is then added; "blob" has none, so nothing follows "a-b".
    EXPECT_EQ(suggestedDownloadName("x.pdf", QStringLiteral("会议：2024/05/01 10:30")),
              QStringLiteral("会议-2024-05-01 10-30.pdf"));
    EXPECT_EQ(suggestedDownloadName("x.pdf", QString()), QStringLiteral("x.pdf"));
    EXPECT_EQ(suggestedDownloadName("x.pdf", QStringLiteral(" ")), QStringLiteral(" .pdf"));
    EXPECT_EQ(suggestedDownloadName("blob", QStringLiteral("a/b")), QStringLiteral("a-b"));
}

TEST(AttachmentNamingKit, LinkSymbols)
{
    // The word in the path counts in capitals too.
    EXPECT_EQ(linkIcon(QUrl("https://example.com/VIDEO/1")), QStringLiteral("play.rectangle"));
    EXPECT_EQ(linkIcon(QUrl("https://www.bilibili.com/x")), QStringLiteral("play.rectangle"));
    EXPECT_EQ(linkIcon(QUrl("https://mp.weixin.qq.com/s/abc")), QStringLiteral("newspaper"));
    EXPECT_EQ(linkIcon(QUrl("https://example.com")), QStringLiteral("link"));
}

TEST(AttachmentNamingKit, FileSizeOnlyForFilesWithContent)
{
    EXPECT_FALSE(fileSizeLabel(0));
    EXPECT_FALSE(fileSizeLabel(-1));
    // SI units count in thousands, so 1500 bytes are 1.5 kB. The expected text comes from the
    // system locale as well, because the decimal sign depends on it.
    const auto label = fileSizeLabel(1500);
    ASSERT_TRUE(label);
    EXPECT_EQ(*label, QLocale::system().formattedDataSize(1500, 1, QLocale::DataSizeSIFormat));
    EXPECT_TRUE(label->contains(QStringLiteral("kB"))) << label->toStdString();
}
