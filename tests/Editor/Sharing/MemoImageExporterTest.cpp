#include "Editor/Sharing/MemoImageExporter.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/Models/Memo.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class MemoImageExporterTest : public ::testing::Test {
protected:
    MemoImageExporterTest()
    {
        memo.seqNumber = 7;
        memo.time = QStringLiteral("09:05");
        memo.tags = {QStringLiteral("work")};
        memo.body = MemoTextUtilities::appendOriginal(QStringLiteral("改写前的草稿"),
                                                      QStringLiteral("# 周报 #work\n今天读完了一本书。"));
    }

    void exportAs(MemoImageStyle style, const DisplayConfig &config = {})
    {
        MemoImageExporter::exportImage(memo, day, style, config, nullptr,
                                       [this](const QString &message) { errors.append(message); });
    }

    ScopedSaveFileChooser chooser;
    TempRoot root;
    Memo memo;
    const QDate day{2026, 5, 26};
    QStringList errors;
};

} // namespace

TEST_F(MemoImageExporterTest, ChosenFileGetsThePngUnderTheNameOfTheFirstLine)
{
    chooser.answer = root.filePath(QStringLiteral("周报.png"));
    exportAs(MemoImageStyle::poster);

    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("导出图片"));
    EXPECT_EQ(chooser.requests[0].proposedName, QStringLiteral("周报.png"));
    EXPECT_EQ(chooser.requests[0].defaultSuffix, QStringLiteral("png"));
    EXPECT_TRUE(chooser.requests[0].nameFilter.contains(QStringLiteral("*.png")));
    const QImage written = QImage::fromData(root.read(QStringLiteral("周报.png")), "PNG");
    EXPECT_EQ(written.width(), 1280);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(root.files(), QStringList{QStringLiteral("周报.png")}) << "no temporary file left beside it";
}

TEST_F(MemoImageExporterTest, ProposedNameFromTheFirstLineIsSafeToCreate)
{
    const struct {
        QString firstLine;
        QString proposed;
    } cases[] = {
        {QStringLiteral("10/12: plan"), QStringLiteral("10-12- plan.png")},
        // No hidden file, no control characters in a name.
        {QStringLiteral(".bashrc 备份"), QStringLiteral("bashrc 备份.png")},
        {QStringLiteral("第一\x01行"), QStringLiteral("第一-行.png")},
    };
    chooser.answer = std::nullopt;
    for (const auto &c : cases) {
        memo.body = c.firstLine + QStringLiteral("\n正文");
        exportAs(MemoImageStyle::card);
        ASSERT_FALSE(chooser.requests.empty());
        EXPECT_EQ(chooser.requests.back().proposedName, c.proposed) << c.firstLine.toStdString();
    }
}

TEST_F(MemoImageExporterTest, DisplayConfigurationsDoNotChangeTheImage)
{
    DisplayConfig large;
    large.bodyFontSize = 22;
    large.tagFontSize = 18;
    large.defaultShowsSeriesNumber = true;
    chooser.answer = root.filePath(QStringLiteral("a.png"));
    exportAs(MemoImageStyle::card);
    chooser.answer = root.filePath(QStringLiteral("b.png"));
    exportAs(MemoImageStyle::card, large);

    ASSERT_FALSE(root.read(QStringLiteral("a.png")).isEmpty());
    EXPECT_EQ(root.read(QStringLiteral("a.png")), root.read(QStringLiteral("b.png")));
}

TEST_F(MemoImageExporterTest, CancelWritesAndReportsNothing)
{
    chooser.answer = std::nullopt;
    exportAs(MemoImageStyle::card);
    EXPECT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(root.files().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MemoImageExporterTest, FailedWriteIsReportedAndLeavesWhatWasThere)
{
    // A folder cannot be replaced by a file.
    root.write(QStringLiteral("taken.png/inside.txt"), QByteArray("kept"));
    chooser.answer = root.filePath(QStringLiteral("taken.png"));
    exportAs(MemoImageStyle::card);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("导出失败："))) << errors[0].toStdString();
    EXPECT_GT(errors[0].size(), 5) << "the reason follows the colon";
    EXPECT_EQ(root.files(), QStringList{QStringLiteral("taken.png/inside.txt")});
}

TEST_F(MemoImageExporterTest, MemoTooLongForAnImageIsReportedWithoutAPanel)
{
    memo.body = QStringLiteral("很长的一段\n\n").repeated(1500);
    exportAs(MemoImageStyle::card);
    EXPECT_TRUE(chooser.requests.empty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("导出图片失败：内容过长")});
}

TEST_F(MemoImageExporterTest, BodyOfOnlyTheKeptTextIsNamedAfterTheDay)
{
    memo.body = MemoTextUtilities::appendOriginal(QStringLiteral("改写前"), QString());
    chooser.answer = std::nullopt;
    exportAs(MemoImageStyle::poster);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].proposedName, QStringLiteral("Zavelo_20260526_000000.png"));
}
