#include "Core/Extensions/Logger.h"
#include "Core/Extensions/SystemLogHandler.h"

#include <QApplication>

int main(int argc, char **argv)
{
    SystemLogHandler::install();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("corvane"));
    QApplication::setApplicationName(QStringLiteral("Zavelo"));
    qCInfo(Logger::app) << "Zavelo started";
    return 0;
}
