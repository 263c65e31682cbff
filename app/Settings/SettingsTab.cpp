/*
 * Fixed tables for the settings tabs: their order, titles and symbol names. A new tab needs an
 * entry in each of the three functions, and one left out of allCases() gets no button.
 */
#include "Settings/SettingsTab.h"

namespace SettingsTabKit {

QList<SettingsTab> allCases()
{
    return {SettingsTab::appearance, SettingsTab::ai, SettingsTab::feishu, SettingsTab::importData,
            SettingsTab::dataSafety};
}

QString title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::appearance:
        return QStringLiteral("外观");
    case SettingsTab::ai:
        return QStringLiteral("AI 服务");
    case SettingsTab::feishu:
        return QStringLiteral("飞书");
    case SettingsTab::importData:
        return QStringLiteral("导入");
    case SettingsTab::dataSafety:
        return QStringLiteral("数据安全");
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new tab is not handled.
    return {};
}

QString icon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::appearance:
        return QStringLiteral("paintpalette");
    case SettingsTab::ai:
        return QStringLiteral("brain.head.profile");
    case SettingsTab::feishu:
        return QStringLiteral("envelope.badge");
    case SettingsTab::importData:
        return QStringLiteral("square.and.arrow.down");
    case SettingsTab::dataSafety:
        return QStringLiteral("shield.lefthalf.filled");
    }
    return {};
}

} // namespace SettingsTabKit
