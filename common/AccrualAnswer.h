#pragma once

#include <QString>
#include <QtGlobal>

/// What the batched accrual answers for each line it is sent, in the order sent (one number each): the id
/// of the operation it created, or one of these.
namespace accrualanswer {

/// Not due: accrued for this due date already (by whoever), or its group switched off.
inline constexpr qint64 NotDue = 0;
/// Refused: the run stops at this line; the lines before it stay accrued.
inline constexpr qint64 Refused = -1;
/// After a refused line: nothing was done.
inline constexpr qint64 NotReached = -2;

/// Why a group is refused, as the client's check and the server's refusal say it.
inline const QString DayOutOfRange = QStringLiteral("Число начисления должно быть от 1 до 31");
inline const QString GroupNameBlank = QStringLiteral("Не введено название начисления");

} // namespace accrualanswer
