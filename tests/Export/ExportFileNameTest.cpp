/*
 * Checks how a file name is made from a base and an extension taken from memo data. Characters
 * that cannot stand in a name are replaced, and the result is held to 255 bytes of UTF-8 by
 * shortening the base, not the extension.
 */
#include "Export/ExportFileName.h"

#include "support/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportFileNameTest, MakesNamesFromMemoDataSafe)
{
    struct Case {
        QString base;
        QString extension;
        QString expected;
    };
    // Slashes and control characters each become one hyphen, while dots inside the base stay.
    // Leading dots go, and with an empty base the extension stands alone without its dot.
    const std::vector<Case> cases{
        {QStringLiteral("Zavelo-2026-05-26-0905-007"), QStringLiteral("md"),
         QStringLiteral("Zavelo-2026-05-26-0905-007.md")},
        {QStringLiteral("a/b/../c"), QStringLiteral("png"), QStringLiteral("a-b-..-c.png")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b\nc\td\u007fe\u0085f"), QStringLiteral("png"),
         QStringLiteral("a-b-c-d-e-f.png")},
        {QStringLiteral("..hidden"), QStringLiteral("md"), QStringLiteral("hidden.md")},
        {QString(), QStringLiteral("png"), QStringLiteral("png")},
        {QStringLiteral("周报"), QString(), QStringLiteral("周报")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportFileName::make(c.base, c.extension), c.expected) << c.base.toStdString();
}

TEST(ExportFileNameTest, CutsAt255BytesOnACharacterBoundaryKeepingTheExtension)
{
    // 86 three-byte characters are 258 bytes: with ".png" only 83 fit (249 + 4 bytes).
    const QString chinese = QString(86, QChar(0x5468));
    EXPECT_EQ(ExportFileName::make(chinese, QStringLiteral("png")),
              QString(83, QChar(0x5468)) + QStringLiteral(".png"));

    // A base letter with its combining mark is one character: it stays whole or goes whole.
    const QString accented = QString(126, QLatin1Char('a')) + QStringLiteral("e\u0301");
    // 124 + 126 letters and ".md" make 253 bytes. The e alone would fit as byte 254, but its
    // two-byte mark would reach 256, so both go.
    const QString name = ExportFileName::make(QString(124, QLatin1Char('b')) + accented, QStringLiteral("md"));
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_EQ(name, QString(124, QLatin1Char('b')) + QString(126, QLatin1Char('a')) + QStringLiteral(".md"));

    // 252 bytes and the 3 of ".md" land exactly on the limit, so nothing is cut.
    const QString exact = QString(252, QLatin1Char('x'));
    EXPECT_EQ(ExportFileName::make(exact, QStringLiteral("md")).toUtf8().size(), 255);
}

} // namespace
