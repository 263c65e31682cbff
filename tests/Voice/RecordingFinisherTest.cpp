/*
 * Puts each mix of leftover capture and M4A into a new recordings folder, calls the finisher with
 * the path a draft would hold, and sorts the result into three outcomes: a path to a playable M4A,
 * an unplayable error, or neither. After each outcome it checks for temporary files, then has the
 * leftovers discarded and expects an empty folder.
 */
#include "CutRecordingFixture.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/RecorderError.h"
#include "Voice/RecordingFinisher.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QDir>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace {

// What a process that ended mid-recording, or before importing a stopped one, left in the
// recordings folder, and what the finisher makes of it.
TEST(RecordingFinisherTest, WhatARecordingLeftBecomesAPlayableM4AOrIsRefused)
{
    enum class Outcome { plays, unplayable, gone };
    struct Case {
        const char *name;
        // Without a value the file is absent; an empty array writes a file of zero bytes. The
        // finisher has to tell the two apart.
        std::optional<QByteArray> capture; // voice_A.mkv
        std::optional<QByteArray> m4a;     // voice_A.m4a
        const char *named;                 // the file the draft names
        Outcome outcome;
    };
    TempRoot made;
    made.write("capture.mkv", CutRecording::capture());
    const QString earlier = made.filePath("earlier.m4a");
    // Converted once up front, so that the cases can supply a finished M4A and later compare its
    // bytes.
    AudioAssetTool::convertToM4A(made.filePath("capture.mkv"), earlier);
    QFile earlierFile(earlier);
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray converted = earlierFile.readAll();

    // The named file need not be the one that exists: a draft naming voice_A.mkv is served by
    // voice_A.m4a alone, and the other way round.
    const std::vector<Case> cases = {
        {"a capture killed mid-recording", CutRecording::capture(), std::nullopt, "voice_A.mkv", Outcome::plays},
        {"its M4A made before the process ended", CutRecording::capture(), converted, "voice_A.mkv", Outcome::plays},
        {"its M4A left empty by a power loss", CutRecording::capture(), QByteArray(), "voice_A.mkv", Outcome::plays},
        {"an M4A whose capture is gone", std::nullopt, converted, "voice_A.mkv", Outcome::plays},
        {"a capture whose draft names its M4A", CutRecording::capture(), std::nullopt, "voice_A.m4a", Outcome::plays},
        {"an empty capture", QByteArray(), std::nullopt, "voice_A.mkv", Outcome::unplayable},
        {"a capture killed before its first sound", CutRecording::captureBeforeItsFirstSound(), std::nullopt,
         "voice_A.mkv", Outcome::unplayable},
        {"an MPEG-4 recording killed without its index", std::nullopt, CutRecording::mpeg4WithoutIndex(),
         "voice_A.m4a", Outcome::unplayable},
        {"nothing", std::nullopt, std::nullopt, "voice_A.mkv", Outcome::gone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        // Made even when the case writes no file, so "nothing" means an empty folder and not a
        // missing one.
        QDir().mkpath(root.filePath("recordings"));
        if (c.capture)
            root.write("recordings/voice_A.mkv", *c.capture);
        if (c.m4a)
            root.write("recordings/voice_A.m4a", *c.m4a);
        const QString named = root.filePath(QStringLiteral("recordings/") + QLatin1String(c.named));
        std::optional<QString> m4a;
        std::optional<RecorderError::Kind> failure;
        // On an error m4a stays empty and only the kind is kept, so both variables together tell
        // the three outcomes apart.
        try {
            m4a = RecordingFinisher::finish(named);
        } catch (const RecorderError &error) {
            failure = error.kind();
        }
        const QDir recordings(root.filePath("recordings"));
        switch (c.outcome) {
        case Outcome::plays:
            // Ends the test on a mismatch, because the path is dereferenced below.
            ASSERT_EQ(m4a, root.filePath("recordings/voice_A.m4a"));
            // Up to shortly before the kill: the capture held 1.2 s from its first sound.
            EXPECT_NEAR(AudioAssetTool::duration(*m4a), 1.0, 0.3);
            // An empty M4A is left out: it has to be replaced from the capture, so its bytes must
            // change.
            if (c.m4a && !c.m4a->isEmpty()) {
                EXPECT_EQ(root.read("recordings/voice_A.m4a"), *c.m4a) << "an M4A that plays is taken as it is";
            }
            break;
        case Outcome::unplayable:
            EXPECT_EQ(failure, RecorderError::Kind::unplayable);
            break;
        // Nothing to finish is no error: the call returns no path and doesn't throw.
        case Outcome::gone:
            EXPECT_EQ(m4a, std::nullopt);
            EXPECT_EQ(failure, std::nullopt);
            break;
        }
        // Hidden is needed, as the temporary names searched for begin with a dot.
        EXPECT_EQ(recordings.entryList(QDir::Files | QDir::Hidden).filter(".zavelo-"), QStringList{})
            << "no temporary file stays";
        // Given just one name, discard has to remove the capture and the M4A beside it, and must
        // also cope with a folder where neither exists.
        RecordingFinisher::discard(named);
        EXPECT_TRUE(recordings.isEmpty()) << recordings.entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }
}

} // namespace
