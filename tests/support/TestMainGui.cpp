#include "DesignSystem/DSKeyboardRules.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    LogCapture::installHandler();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The keyboard rules the application runs under.
    DSKeyboardRules::install(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
