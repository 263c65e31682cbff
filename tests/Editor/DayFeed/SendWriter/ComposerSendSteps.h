#pragma once

#include <QDate>
#include <QString>

// What the send writer's step runs send, shared with the test that weighs what they left.
namespace ComposerSendSteps {

// The day of the fixture's one memo, the one an edit sends to.
inline const QDate memoDay(2024, 3, 5);
inline const QString memoBody = QStringLiteral("原文");
// The draft on the disk holds the first half when the send begins; the send is both.
inline const QString firstHalf = QStringLiteral("，写到一半");
inline const QString secondHalf = QStringLiteral("，又写完了后半");

} // namespace ComposerSendSteps
