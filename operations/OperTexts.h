#pragma once

#include <QString>

// The names and texts of saving an operation and of its extra data and budget lines.
namespace OperTexts {

inline const QString OperAdd = QStringLiteral("OP_OperAdd_v2");
inline const QString OperEdit = QStringLiteral("OP_OperEdit_v2");
inline const QString dsExtData = QStringLiteral("dsExtData_v2");
inline const QString dsBJByOper = QStringLiteral("dsBJ_ByOper");
inline const QString ParOper = QStringLiteral("@id_Oper");
inline const QString ParBusiness = QStringLiteral("@id_business");
inline const QString ParOperOld = QStringLiteral("@id_Oper_OLD");

inline const QString TxtSavePropError = QStringLiteral("Ошибка при сохранении свойств");
inline const QString TxtSaveWareError = QStringLiteral("Ошибка при сохранении перечня товаров");
inline const QString TxtSaveBudgetError = QStringLiteral("Ошибка при сохранении строк бюджета");
inline const QString TxtOperStale =
    QStringLiteral("Операция изменена другим пользователем после того, как вы ее открыли. Изменения не "
                   "сохранены: закройте операцию и откройте ее заново");
inline const QString TxtOperClosed =
    QStringLiteral("Операция завизирована, удалена или лежит в закрытом дне. Изменения не сохранены");

// The extra-data frame.
inline const QString CapEdit = QStringLiteral("Редактировать");
inline const QString CapClear = QStringLiteral("Очистить");
inline const QString CapPaste = QStringLiteral("Вставить");
inline const QString CapPasteButton = QStringLiteral("<<--");
inline const QString ColParam = QStringLiteral("Параметр");
inline const QString ColValue = QStringLiteral("Значение");
inline const QString CapParamValue = QStringLiteral("Значение параметра ");
inline const QString PromptValue = QStringLiteral("Значение");

// The budget-lines frame.
inline const QString ColBudget = QStringLiteral("Бюджет");
inline const QString ColNotUse = QStringLiteral("Не выводить в бюджет");
inline const QString ColItem = QStringLiteral("Статья");

} // namespace OperTexts
