/*
 * Keeps the dialog's fixed strings as inline constants, which every source that includes the
 * header shares; OperDayModel builds its state label from some of them.
 */
#pragma once

#include <QString>

// The user texts of the operating-day dialog.
namespace OperDayTexts {
inline const QString CapOperDay = QStringLiteral("Открытие/закрытие дня");
inline const QString TxtChooseBusiness = QStringLiteral("Выберите бизнес");
// Ends in a space because refresh appends the formatted day directly.
inline const QString TxtDayOpen = QStringLiteral("День открыт. Текущий день ");
inline const QString TxtDayClosed = QStringLiteral("День закрыт");
// Joins TxtDayClosed to the date, hence the leading full stop and the trailing space.
inline const QString TxtLastClosed = QStringLiteral(". Последний закрытый день ");
inline const QString CapOpenDay = QStringLiteral("Открыть день");
inline const QString CapCloseDay = QStringLiteral("Закрыть день");
inline const QString CapCancelOpen = QStringLiteral("Отменить открытие");
inline const QString CapExit = QStringLiteral("Выход");
inline const QString CapConfirmClose = QStringLiteral("Подтвердите закрытие дня");
inline const QString TxtAskClose = QStringLiteral("Вы действительно хотите закрыть день?");
inline const QString CapConfirmCancel = QStringLiteral("Подтвердите отмену");
inline const QString TxtAskCancel = QStringLiteral("Вы действительно хотите отменить открытие дня?");
} // namespace OperDayTexts
