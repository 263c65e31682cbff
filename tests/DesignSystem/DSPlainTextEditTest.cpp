#include "DesignSystem/DSPlainTextEdit.h"

#include "support/EmptyOffers.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <memory>

// Qt's own plain text editor ends the process on Ctrl+V with an empty clipboard. This one
// keeps its text and selection through a paste or a drop of any offer with nothing to take,
// and still takes a text.
TEST(DSPlainTextEditTest, TakesNothingFromAnOfferWithoutTextAndTheTextOfOneWithIt)
{
    const auto selectMiddle = [](DSPlainTextEdit &editor) {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    };
    for (const EmptyOffers::Offer &offer : EmptyOffers::all()) {
        SCOPED_TRACE(offer.label);
        DSPlainTextEdit editor(QStringLiteral("abcd"));
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
        selectMiddle(editor);
        QGuiApplication::clipboard()->setMimeData(offer.make());
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        EmptyOffers::dropAtCentre(editor.viewport(), offer);
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("abcd"));
        EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("bc"));
        EXPECT_TRUE(changed.isEmpty());
    }

    DSPlainTextEdit editor(QStringLiteral("abcd"));
    selectMiddle(editor);
    QGuiApplication::clipboard()->setText(QStringLiteral("字"));
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a字d"));
}
