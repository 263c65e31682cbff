#include "DesignSystem/DSKeyboardRules.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    LogCapture::installHandler();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    int result = 0;
    {
        QApplication app(argc, argv);
        // The keyboard rules the application runs under.
        DSKeyboardRules::install(app);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Every result is in and the application object is gone. Qt Multimedia's sound-server
    // teardown among the static destructors has aborted a suite whose tests all passed (an
    // assertion in PulseAudio's main loop), so the process leaves without them.
    std::fflush(nullptr);
    std::_Exit(result);
}
