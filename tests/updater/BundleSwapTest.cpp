/*
 * Swaps a new application folder into the place of an installed one and checks what is on disk
 * afterwards, for success and for failing steps. A scene builds both folders; its replace forwards
 * to UpdateInstaller::replace and turns a failure into its message. The move and the check of the
 * copy are passed in as functions, so a test can break one chosen step. Results are then read back
 * from the folders themselves.
 */
#include "support/TempRoot.h"
#include "updater/UpdateTestKit.h"
#include "updater/BundleSwap.h"
#include "updater/UpdateFailure.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The root must stay the first member, because the initialisers of both paths use it and members
// are initialised in order of declaration.
struct BundleSwapScene {
    TempRoot root;
    QString target = root.filePath(QStringLiteral("opt/Zavelo.app"));
    QString newApp = root.filePath(QStringLiteral("staging/Zavelo.app"));
    UpdateManifest manifest = UpdateTestKit::manifest(QStringLiteral("4.3.1"), 12);

    BundleSwapScene()
    {
        UpdateTestKit::makeBundle(target, QStringLiteral("4.3.0"), 11);
        UpdateTestKit::makeBundle(newApp, QStringLiteral("4.3.1"), 12);
    }

    QString versionAt(const QString &bundle) const
    {
        return BundleInfo::read(bundle).value(QStringLiteral("CFBundleShortVersionString")).toString();
    }
    QStringList leftovers() const
    {
        // The names searched for start with a dot, so AllEntries would miss them without Hidden.
        return QDir(root.filePath(QStringLiteral("opt"))).entryList({QStringLiteral(".Zavelo-install-*")},
                                                                    QDir::AllEntries | QDir::Hidden);
    }
    QStringList backups() const
    {
        // Without NoDotAndDotDot the two special entries would be counted as backups.
        return QDir(root.filePath(QStringLiteral("opt/") + UpdateInstaller::backupFolderName)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // One string carries either the backup path or the failure message, so callers must tell them
    // apart by content. The default check accepts any folder.
    QString replace(const UpdateInstaller::MoveItem &move,
                    const UpdateInstaller::ValidateApp &validate = [](const QString &, const UpdateManifest &) {})
    {
        try {
            return UpdateInstaller::replace(newApp, target, manifest, move, validate);
        } catch (const UpdateInstaller::Failure &failure) {
            return failure.message();
        }
    }
};

} // namespace

TEST(BundleSwapTest, ASwapKeepsThePreviousFolderAsABackup)
{
    BundleSwapScene scene;
    const QString first = scene.replace(&UpdateInstaller::moveItem);
    EXPECT_TRUE(first.endsWith(QLatin1String(".backup")));
    EXPECT_EQ(scene.versionAt(first), QStringLiteral("4.3.0"));
    EXPECT_EQ(scene.versionAt(scene.target), QStringLiteral("4.3.1"));
    EXPECT_TRUE(QFileInfo(scene.target + QStringLiteral("/bin/Zavelo")).isExecutable());
    EXPECT_TRUE(scene.leftovers().isEmpty());
    // The same new folder is used again, which works only if the first swap left it in place. The
    // second backup needs a name of its own, or it would collide with the first.
    const QString second = scene.replace(&UpdateInstaller::moveItem);
    EXPECT_NE(first, second);
    EXPECT_EQ(scene.backups().size(), 2);
}

TEST(BundleSwapTest, FailuresLeaveTheInstalledFolderOrSayWhereItIs)
{
    const struct {
        const char *label;
        std::function<void(BundleSwapScene &)> prepare;
        int failingMove; // 0 = none; the n-th move call fails
        bool failValidation;
        QString expectedStart;
        bool oldAtTarget;
    } cases[] = {
        {"target gone", [](BundleSwapScene &s) { QDir(s.target).removeRecursively(); }, 0, false,
         QStringLiteral("当前应用的安装位置已改变，请重新打开 Zavelo 后再更新"), false},
        {"link at the backup folder's name", [](BundleSwapScene &s) {
             // The link leads to a real directory, so a plain test for a directory would follow it
             // and accept it. The installed folder must still be in place after the refusal.
             QDir().mkpath(s.root.filePath(QStringLiteral("elsewhere")));
             QFile::link(s.root.filePath(QStringLiteral("elsewhere")),
                         s.root.filePath(QStringLiteral("opt/") + UpdateInstaller::backupFolderName));
         }, 0, false, QStringLiteral("更新备份目录无效，已停止安装"), true},
        {"copy refused by the check", [](BundleSwapScene &) {}, 0, true, QStringLiteral("refused"), true},
        {"final move fails, restored", [](BundleSwapScene &) {}, 2, false, QStringLiteral("安装失败，已恢复旧版本：no room"), true},
        {"final move and restore fail", [](BundleSwapScene &) {}, -2, false,
         QStringLiteral("更新未完成，自动恢复也失败。旧应用完整保留在："), false},
    };
    for (const auto &c : cases) {
        BundleSwapScene scene;
        c.prepare(scene);
        int moves = 0;
        const int failing = c.failingMove;
        const QString message = scene.replace(
            [&](const QString &from, const QString &to) {
                ++moves;
                // Calls are counted from 1, so 0 never matches. With 2 only the second call throws
                // and the third can restore the old folder; with -2 the second and each later call
                // throw, so the restore fails as well.
                if (moves == std::abs(failing) || (failing < 0 && moves > std::abs(failing)))
                    throw ZaveloError(QStringLiteral("no room"));
                UpdateInstaller::moveItem(from, to);
            },
            [&](const QString &, const UpdateManifest &) {
                if (c.failValidation)
                    throw UpdateInstaller::Failure(QStringLiteral("refused"));
            });
        // Only the start is compared, because the message of the failed restore goes on with a
        // path that differs from run to run.
        EXPECT_TRUE(message.startsWith(c.expectedStart)) << c.label << ": " << message.toStdString();
        EXPECT_EQ(QFileInfo::exists(scene.target), c.oldAtTarget) << c.label;
        // Existence alone would also be true of the new folder, so the version shows that the old
        // one is there.
        if (c.oldAtTarget) {
            EXPECT_EQ(scene.versionAt(scene.target), QStringLiteral("4.3.0")) << c.label;
        }
        EXPECT_TRUE(scene.leftovers().isEmpty()) << c.label;
        if (failing < 0) {
            EXPECT_TRUE(message.contains(QStringLiteral("请在文件管理器中将它移回 ") + scene.target + QStringLiteral("。")));
        }
    }
}

TEST(BundleSwapTest, RecoveryPathsAreNewNamesInTheBackupFolder)
{
    TempRoot root;
    // The application folder is never created here; a recovery path is worked out from its name
    // and location alone.
    const QString target = root.filePath(QStringLiteral("Zavelo.app"));
    const QString failed = UpdateInstaller::recoveryPath(target, true);
    EXPECT_TRUE(failed.endsWith(QLatin1String(".failed")));
    EXPECT_FALSE(QFileInfo::exists(failed));
    // The returned name is still free, but the folder that is to hold it already exists, so a move
    // to it can follow directly.
    EXPECT_TRUE(QFileInfo(QFileInfo(failed).path()).isDir());
    // A regular file occupies the backup folder's name, so no folder can be made there and the
    // call has to throw.
    root.write(QStringLiteral("other/") + UpdateInstaller::backupFolderName, QByteArrayLiteral("a file"));
    EXPECT_ANY_THROW(UpdateInstaller::recoveryPath(root.filePath(QStringLiteral("other/Zavelo.app")), false));
}

