#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <gtest/gtest.h>

// Presses the button of an open message box that reads `text` and lets its answer run;
// fails the test when there is no such box or button.
inline void answerMessageBox(QMessageBox *box, const QString &text)
{
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            QCoreApplication::processEvents();
            return;
        }
    }
    FAIL() << "no button " << text.toStdString();
}
