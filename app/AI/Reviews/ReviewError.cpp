/*
 * Turns each kind of review failure into the Chinese sentence handed to the ZaveloError base, and
 * keeps the kind so that callers can branch on it.
 */
#include "AI/Reviews/ReviewError.h"

namespace {

QString textOf(ReviewError::Kind kind)
{
    switch (kind) {
    case ReviewError::Kind::noNotes:
        return QStringLiteral("该时间段没有任何笔记，无法生成总结。");
    case ReviewError::Kind::invalidDate:
        return QStringLiteral("日期无效。");
    case ReviewError::Kind::unsupportedStyle:
        return QStringLiteral("该视角不支持此总结类型。");
    }
    return {};
}

} // namespace

ReviewError::ReviewError(Kind kind) : ZaveloError(textOf(kind)), m_kind(kind) {}
