#pragma once

#include <QString>

// Names of the application-wide notifications (see NotificationCenter). Each text equals
// its identifier, except zaveloDataMaintenance.
namespace NotificationNames {
inline const QString stopZaveloAudioPlayback = QStringLiteral("stopZaveloAudioPlayback");
inline const QString refreshSidebarTags = QStringLiteral("refreshSidebarTags");
inline const QString focusSearchField = QStringLiteral("focusSearchField");
inline const QString monthlySummaryCompleted = QStringLiteral("monthlySummaryCompleted");
inline const QString toggleSidebar = QStringLiteral("toggleSidebar");
inline const QString showSpotlight = QStringLiteral("showSpotlight");
inline const QString spotlightVisibilityChanged = QStringLiteral("spotlightVisibilityChanged");
inline const QString selectSidebarTag = QStringLiteral("selectSidebarTag");
inline const QString externalMemoWritten = QStringLiteral("externalMemoWritten");
inline const QString feishuLogChanged = QStringLiteral("feishuLogChanged");
// The settings switched the sidebar's bot-log entry on or off.
inline const QString feishuLogEntryToggled = QStringLiteral("feishuLogEntryToggled");
// Data maintenance (a restore) begins: recorders stop and drafts are saved.
inline const QString zaveloDataMaintenance = QStringLiteral("ZaveloDataMaintenance");
} // namespace NotificationNames
