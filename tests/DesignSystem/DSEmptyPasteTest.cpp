#include "DesignSystem/DSEmptyPaste.h"

#include "support/EmptyOffers.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The test program runs under the keyboard rules, which install this rule, as the application
// does. Ctrl+V and Shift+Insert into a line field whose clipboard holds nothing to take keep
// its text and selection, and tell of no edit; a drop of such an offer changes no text either.
// A text on the clipboard still pastes.
TEST(DSEmptyPasteTest, ALineFieldTakesNothingFromAnOfferWithoutText)
{
    const QKeyCombination pasteKeys[] = {Qt::ControlModifier | Qt::Key_V, Qt::ShiftModifier | Qt::Key_Insert};
    for (const EmptyOffers::Offer &offer : EmptyOffers::all()) {
        SCOPED_TRACE(offer.label);
        QLineEdit field(QStringLiteral("abcd"));
        QSignalSpy edited(&field, &QLineEdit::textEdited);
        for (const QKeyCombination key : pasteKeys) {
            field.setSelection(1, 2);
            QGuiApplication::clipboard()->setMimeData(offer.make());
            QTest::keyClick(&field, key.key(), key.keyboardModifiers());
            EXPECT_EQ(field.text(), QStringLiteral("abcd"));
            EXPECT_EQ(field.selectedText(), QStringLiteral("bc"));
        }
        EmptyOffers::dropAtCentre(&field, offer);
        EXPECT_EQ(field.text(), QStringLiteral("abcd"));
        EXPECT_TRUE(edited.isEmpty());
    }

    QLineEdit field(QStringLiteral("abcd"));
    field.setSelection(1, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("字"));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("a字d"));
}
