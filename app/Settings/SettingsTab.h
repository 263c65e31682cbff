#pragma once

#include <QList>
#include <QString>

// The five tabs of the settings sheet, in the order of its tab bar.
enum class SettingsTab { appearance, ai, feishu, importData, dataSafety };

namespace SettingsTabKit {
QList<SettingsTab> allCases();
// The title the tab bar shows.
QString title(SettingsTab tab);
// The bundled symbol beside the title.
QString icon(SettingsTab tab);
} // namespace SettingsTabKit
