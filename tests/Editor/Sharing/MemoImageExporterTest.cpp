/*
 * Exports memos as PNG images through MemoImageExporter and checks the proposed name, the written
 * file, the error messages and the progress toast. An export runs on past the call that starts it,
 * through the event loop and background work, so most tests go through exportAs(), which waits for
 * the outcome. A scripted chooser answers the save panel. Where diagrams matter,
 * MarkdownDiagramSeams hooks replace their rendering, which lets a test see which sources were
 * requested and decide when they are ready.
 */
#include "Editor/Sharing/MemoImageExporter.h"
#include "Core/Concurrency/Background.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/Models/Memo.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/Sharing/ExportProgressToast.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

class MemoImageExporterTest : public ::testing::Test {
protected:
    // The body holds an older draft as kept text and the current text after it. The current first
    // line, "# 周报 #work", yields the name 周报: neither the draft, the heading mark nor the tag may
    // appear in it.
    MemoImageExporterTest()
    {
        memo.seqNumber = 7;
        memo.time = QStringLiteral("09:05");
        memo.tags = {QStringLiteral("work")};
        memo.body = MemoTextUtilities::appendOriginal(QStringLiteral("改写前的草稿"),
                                                      QStringLiteral("# 周报 #work\n今天读完了一本书。"));
    }

    // The hooks are static and capture locals of the test by reference, so they must be cleared
    // before another test can call them.
    ~MemoImageExporterTest() override
    {
        MarkdownDiagramSeams::setSnapshotPreparer({});
        MarkdownDiagramSeams::setSnapshotLookup({});
    }

    // Returns without waiting. The error callback captures the fixture, so an export must be over
    // before its test ends.
    void start(MemoImageStyle style, const DisplayConfig &config = {}, QWidget *host = nullptr)
    {
        MemoImageExporter::exportImage(memo, day, style, config, host,
                                       [this](const QString &message) { errors.append(message); });
    }

    // Exports and waits until the export is over: its image offered and the chosen file
    // written, or the failure said.
    void exportAs(MemoImageStyle style, const DisplayConfig &config = {})
    {
        // Counted before the start, because an export can fail inside start() itself and because
        // some tests export more than once.
        const size_t asked = chooser.requests.size();
        const qsizetype said = errors.size();
        start(style, config);
        // A failed assert here leaves only this helper and the calling test goes on, so callers
        // must check the sizes before they index requests or errors.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.requests.size() > asked || errors.size() > said; }));
        // The panel being asked does not mean the file is written. Waiting for the background work
        // and then delivering posted events makes errors and saved() complete on return.
        Background::waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // exportImage takes no chooser argument; this object takes the panel's place for as long as
    // the fixture lives.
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
    // Twice the layout width of 640, so the image has two pixels for each point.
    EXPECT_EQ(written.width(), 1280);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(root.files(), QStringList{QStringLiteral("周报.png")}) << "no temporary file left beside it";
    EXPECT_EQ(chooser.saved(), std::vector<QString>{root.filePath(QStringLiteral("周报.png"))});
}

TEST_F(MemoImageExporterTest, ProposedNameFromTheFirstLineIsSafeToCreate)
{
    // A slash, a colon and a control character each become a dash, and a leading dot is dropped.
    // "10/12: plan" therefore turns into "10-12- plan".
    const struct {
        QString firstLine;
        QString proposed;
    } cases[] = {
        {QStringLiteral("10/12: plan"), QStringLiteral("10-12- plan.png")},
        // No hidden file, no control characters in a name.
        {QStringLiteral(".bashrc 备份"), QStringLiteral("bashrc 备份.png")},
        {QStringLiteral("第一\x01行"), QStringLiteral("第一-行.png")},
    };
    // Cancelling is enough here, since the name is proposed before the panel is answered.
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

    // Checked first because two empty reads would compare equal and hide a failed export.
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
    // The folder and its content survive, and no partly written file is left beside them.
    EXPECT_EQ(root.files(), QStringList{QStringLiteral("taken.png/inside.txt")});
    EXPECT_TRUE(chooser.saved().empty());
}

TEST_F(MemoImageExporterTest, MemoTooLongForAnImageIsReportedWithoutAPanel)
{
    memo.body = QStringLiteral("很长的一段\n\n").repeated(1500);
    exportAs(MemoImageStyle::card);
    // The height is judged before the panel opens, so nobody picks a file for an image that cannot
    // be made.
    EXPECT_TRUE(chooser.requests.empty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("导出图片失败：内容过长")});
}

TEST_F(MemoImageExporterTest, BodyOfOnlyTheKeptTextIsNamedAfterTheDay)
{
    memo.body = MemoTextUtilities::appendOriginal(QStringLiteral("改写前"), QString());
    chooser.answer = std::nullopt;
    exportAs(MemoImageStyle::poster);
    ASSERT_EQ(chooser.requests.size(), 1u);
    // With no current text left, the name falls back to the day. The memo's time of 09:05 does not
    // enter it.
    EXPECT_EQ(chooser.requests[0].proposedName, QStringLiteral("Zavelo_20260526_000000.png"));
}

// Text too tall for an image is refused at once, without rendering its diagrams first (each
// can take seconds).
TEST_F(MemoImageExporterTest, TextTooTallIsRefusedBeforeAnyDiagramIsRendered)
{
    QStringList prepared;
    // Records the sources and never calls the completion callback, so an export that did wait for
    // the diagram would time out in exportAs().
    MarkdownDiagramSeams::setSnapshotPreparer(
        [&prepared](const QStringList &sources, const std::function<void()> &) { prepared += sources; });
    memo.body =
        QStringLiteral("很长的一段\n\n").repeated(1500) + QStringLiteral("```mermaid\ngraph TD\n  甲-->乙\n```\n");
    exportAs(MemoImageStyle::card);
    EXPECT_EQ(errors, QStringList{QStringLiteral("导出图片失败：内容过长")});
    EXPECT_TRUE(prepared.isEmpty());
    EXPECT_TRUE(chooser.requests.empty());
}

// A diagram whose snapshot leaves no room ends the export before the next diagram is
// rendered.
TEST_F(MemoImageExporterTest, ADiagramTooTallEndsTheExportBeforeTheNextIsRendered)
{
    // Drawn at the body's width, a picture twenty times as tall as wide.
    const QImage tall(60, 1200, QImage::Format_RGB32);
    // Until the preparer has handled a source, the lookup returns a null image for it, which
    // stands for a diagram not rendered yet.
    QSet<QString> ready;
    QStringList prepared;
    MarkdownDiagramSeams::setSnapshotLookup(
        [&](const QString &source) { return ready.contains(source) ? tall : QImage(); });
    MarkdownDiagramSeams::setSnapshotPreparer([&](const QStringList &sources, const std::function<void()> &done) {
        prepared += sources;
        for (const QString &source : sources)
            ready.insert(source);
        // Called only after the sources are marked ready, because the export may look up the
        // snapshot from within this call.
        done();
    });
    memo.body =
        QStringLiteral("计划\n\n```mermaid\ngraph TD\n  甲-->乙\n```\n\n```mermaid\ngraph TD\n  丙-->丁\n```\n");
    // At the poster's body width of 576 the picture would be 576 * 20 = 11520 high, which is too
    // much even though the text itself is short.
    exportAs(MemoImageStyle::poster);
    // The source arrives without its fence lines and without the final newline. The second diagram
    // is missing because the export had already ended.
    EXPECT_EQ(prepared, QStringList{QStringLiteral("graph TD\n  甲-->乙")});
    EXPECT_EQ(errors, QStringList{QStringLiteral("导出图片失败：内容过长")});
    EXPECT_TRUE(chooser.requests.empty());
}

// While the image is made (its diagrams rendered, the picture drawn and encoded) the card
// shows that an export is under way; the toast goes once the panel opens over the window.
TEST_F(MemoImageExporterTest, TheCardShowsTheExportUnderWayUntilThePanelOpens)
{
    // Keeps the completion callback, which holds the export in its preparing stage until the test
    // calls it.
    std::function<void()> finishPreparing;
    MarkdownDiagramSeams::setSnapshotPreparer(
        [&](const QStringList &, const std::function<void()> &done) { finishPreparing = done; });
    memo.body = QStringLiteral("计划\n\n```mermaid\ngraph TD\n  甲-->乙\n```\n");
    chooser.answer = std::nullopt;
    QWidget window;
    auto *card = new QWidget(&window);
    card->setGeometry(20, 20, 480, 300);
    window.resize(520, 340);
    window.show();
    // The toast can only report itself visible once the window above it is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Uses start() because exportAs() would wait for a panel that cannot open before
    // finishPreparing is called.
    start(MemoImageStyle::card, {}, card);
    // Looked up without running the event loop in between, so the toast has to exist as soon as
    // the call returns.
    auto *toast = card->findChild<ExportProgressToast *>();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), QStringLiteral("正在导出…"));
    EXPECT_TRUE(toast->spinner()->isTurning());
    EXPECT_EQ(toast->y(), ExportProgressToast::topSpacing);
    // One pixel of slack covers the rounding of a center to whole pixels.
    EXPECT_LE(std::abs(toast->geometry().center().x() - card->width() / 2), 1);

    ASSERT_TRUE(finishPreparing);
    finishPreparing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chooser.requests.empty(); }));
    // The panel belongs to the top-level window, although the export was given the card inside it.
    EXPECT_EQ(chooser.windows[0], &window);
    EXPECT_EQ(card->findChild<ExportProgressToast *>(), nullptr);
}
