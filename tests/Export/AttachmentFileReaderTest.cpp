/*
 * Writes attachments into a temporary data root, opens them through the reader and collects what
 * its piece callback receives. The sizes and the joined content are then compared with what was
 * written. Opening is also tried with a size limit just below and exactly at the file's size.
 */
#include "Export/AttachmentFileReader.h"

#include "Core/Storage/AttachmentManager.h"
#include "support/TempRoot.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const QDate readerDay(2026, 5, 26);

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

struct ReadOut {
    QList<qsizetype> pieceSizes;
    QByteArray content;
};

ReadOut readOut(const AttachmentFileReader &reader, const UniqueFd &file)
{
    ReadOut out;
    EXPECT_TRUE(reader.readPieces(file, [&out](QByteArrayView piece) {
        out.pieceSizes.append(piece.size());
        out.content.append(piece);
        return true;
    }));
    return out;
}

} // namespace

// An attachment is read in pieces whose sizes keep Base64 whole (all but the last a multiple
// of three), never past the limit, so a film under a memo's name never fills the memory.
TEST(AttachmentFileReaderTest, ReadsWholeFilesInPiecesUpToTheLimit)
{
    TempRoot root;
    const AttachmentManager attachments{DiskPaths(root.path())};
    constexpr qsizetype piece = AttachmentFileReader::pieceSize;
    static_assert(piece % 3 == 0);
    // Two bytes past three full pieces, so the read must end with a piece of 2 bytes.
    const QByteArray large = randomBytes(3 * piece + 2);
    root.write(QStringLiteral("2026-05-26/large.png"), large);
    root.write(QStringLiteral("2026-05-26/empty.png"), QByteArray());

    const AttachmentFileReader reader(attachments);
    const ReadOut whole = readOut(reader, reader.open(QStringLiteral("large.png"), readerDay));
    EXPECT_EQ(whole.pieceSizes, (QList<qsizetype>{piece, piece, piece, 2}));
    EXPECT_EQ(whole.content, large);
    EXPECT_TRUE(readOut(reader, reader.open(QStringLiteral("empty.png"), readerDay)).pieceSizes.isEmpty());

    // The limit itself is allowed: one byte less than the file's size makes open() refuse it,
    // exactly its size lets it through.
    const AttachmentFileReader limited(attachments, large.size() - 1);
    EXPECT_FALSE(limited.open(QStringLiteral("large.png"), readerDay).isValid());
    EXPECT_TRUE(AttachmentFileReader(attachments, large.size()).open(QStringLiteral("large.png"), readerDay).isValid());
}
