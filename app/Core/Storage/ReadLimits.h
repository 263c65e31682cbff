#pragma once

#include <QtGlobal>

// The most a file of each kind may hold when it is read whole. A regular file of the data
// root can be any size (a sync tool or a mistake can put a film under a memo's name), and
// reading it whole would take that much memory: past its bound a read fails like any other
// unreadable file.
namespace ReadLimits {

// Memo files, trashed memos, versions, drafts (which hold a memo's text) and the pages
// memos are imported from. Far above any memo written by hand (the longest ones measured
// are tens of MB).
inline constexpr qint64 memoText = qint64(256) * 1024 * 1024;

// Media read whole, to be decoded or stored (a photo for the HEIF decoder, a converted
// voice message).
inline constexpr qint64 media = qint64(1024) * 1024 * 1024;

// Small records: configuration files, trash meta files, notes of moves in progress, logs.
inline constexpr qint64 record = qint64(16) * 1024 * 1024;

} // namespace ReadLimits
