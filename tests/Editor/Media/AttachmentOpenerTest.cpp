/*
 * Checks which files AttachmentOpener takes for programs, which it reveals with a notice, and
 * which it opens as documents. The fixture swaps the platform hooks for lambdas that append the
 * path to one of three lists, so a test learns from the lists which hook ran. The hooks are shared
 * static state: setPlatform hands back the earlier set, and the destructor installs it again.
 */
#include "Editor/Media/AttachmentOpener.h"
#include "support/TempRoot.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Records the platform calls instead of starting anything.
class AttachmentOpenerTest : public ::testing::Test {
protected:
    AttachmentOpenerTest()
    {
        AttachmentOpener::Platform platform;
        platform.openFile = [this](const QString &path) {
            opened << path;
            return true;
        };
        platform.showInFileManager = [this](const QString &path) {
            shown << path;
            return fileManagerAnswers;
        };
        platform.openFolder = [this](const QString &folder) {
            folders << folder;
            return true;
        };
        previous = AttachmentOpener::setPlatform(platform);
    }
    // The installed lambdas capture this fixture, so they must be replaced before its lists go
    // away.
    ~AttachmentOpenerTest() override { AttachmentOpener::setPlatform(previous); }

    AttachmentOpener::Platform previous;
    QStringList opened;
    QStringList shown;
    QStringList folders;
    bool fileManagerAnswers = true;
    TempRoot root;
};

TEST_F(AttachmentOpenerTest, ProgramsAreRevealedWithANoticeAndNeverOpened)
{
    struct Case {
        const char *name;
        QByteArray content;
        bool executeBit;
    };
    // A single sign is enough: the execute bit on plain words, the ELF bytes without that bit, or
    // a script's first line under a .txt name. The AppImage's content says nothing, so its name
    // decides. The ELF literal is split because a hex escape would swallow the E as another digit.
    const QList<Case> cases = {
        {"run-me", "plain words", true},
        {"tool.bin",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01",
                    7),
         false},
        {"setup.txt", "#!/bin/sh\nrm -rf ~\n", false},
        {"Launcher.desktop", "[Desktop Entry]\nExec=sh\n", false},
        {"App-x86_64.AppImage", "anything", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.filePath(QString::fromLatin1(c.name));
        root.write(QString::fromLatin1(c.name), c.content);
        if (c.executeBit)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        opened.clear();
        shown.clear();

        EXPECT_EQ(AttachmentOpener::open(path),
                  QStringLiteral("出于安全考虑，未直接打开可执行文件：") + QString::fromLatin1(c.name));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(shown, QStringList{path});
    }
}

// Telling a program by its first bytes runs on the main thread: a pipe named like an
// attachment must not block it.
TEST_F(AttachmentOpenerTest, APipeIsNoProgramAndNeverBlocksTheLook)
{
    const QString path = root.filePath(QStringLiteral("photo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(AttachmentOpener::isExecutable(path));
}

TEST_F(AttachmentOpenerTest, DocumentsOpenAndRevealFallsBackToTheFolder)
{
    root.write(QStringLiteral("report.pdf"), QByteArray("%PDF-1.7"));
    const QString path = root.filePath(QStringLiteral("report.pdf"));
    EXPECT_EQ(AttachmentOpener::open(path), std::nullopt);
    EXPECT_EQ(opened, QStringList{path});

    // A refusal from the file manager makes reveal open the parent folder instead. One entry in
    // shown also proves that opening the document revealed nothing.
    fileManagerAnswers = false;
    AttachmentOpener::reveal(path);
    EXPECT_EQ(shown, QStringList{path});
    EXPECT_EQ(folders, QStringList{root.path()});
}

} // namespace
