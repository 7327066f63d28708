/*
 * Holds the captions, column titles and labels of the reservation views as inline constants, so
 * the translation units that include it share one copy. TfRepRez builds its actions, grid and
 * documents menu from them, and TRepRez takes its title and field label here. Some entries carry
 * meaning by position or by a bar in the text, so changing those reaches beyond the wording.
 */
#pragma once

#include <QString>
#include <QStringList>

// The user texts of the reservation views.
namespace RepRezTexts {
inline const QString CapArc201 = QStringLiteral("Резервирования");
inline const QString CapRepRez = QStringLiteral("Резервы товара");
inline const QString CapRepRezOf = QStringLiteral("Резерв товара");
inline const QString CapProperty = QStringLiteral("Редактировать");
inline const QString CapCopy = QStringLiteral("Копировать");
inline const QString CapSend = QStringLiteral("Отгрузить");
inline const QString CapDelete = QStringLiteral("Удалить");
inline const QString CapRefresh = QStringLiteral("Обновить");
inline const QString CapExit = QStringLiteral("Выход");
inline const QString CapExcel = QStringLiteral("В Excel");
inline const QString ExcelTitle = QStringLiteral("Архив резервирований");
// The items under this caption come from DocCaptions, walked by index together with the opener
// table in TfRepRez.cpp. A caption added or moved needs the same change there; index 6 is the
// separator and index 7 the document list.
inline const QString CapDocs = QStringLiteral("Документы");
// The documents menu in its order; an empty text stands for a separator.
inline const QStringList DocCaptions = {
    QStringLiteral("Заявка на склад"),    QStringLiteral("Приходный кассовый ордер"),
    QStringLiteral("Счет"),               QStringLiteral("Счет-фактура"),
    QStringLiteral("Товарная накладная"), QStringLiteral("Товарно-транспортная накладная"),
    QString(),                            QStringLiteral("Список документов по операции"),
};
inline const QString ColDone = QStringLiteral("Готово");
inline const QString ColDate = QStringLiteral("Дата");
inline const QString ColNum = QStringLiteral("Номер");
inline const QString ColWare = QStringLiteral("Товар");
// The text before the bar names the group and has to be spelled alike in the columns of one group.
inline const QString ColAmount = QStringLiteral("Кол-во|Кол-во");
inline const QString ColMeasure = QStringLiteral("Кол-во|Ед. изм");
// ColWritten and ColShipped are two titles for the same calculated Sended column; whoever makes a
// TfRepRez passes the one it wants.
inline const QString ColWritten = QStringLiteral("Кол-во|Выписано");
inline const QString ColShipped = QStringLiteral("Кол-во|Отгружено");
inline const QString ColLeft = QStringLiteral("Кол-во|Остаток");
inline const QString ColRecipient = QStringLiteral("Получатель|Название");
inline const QString ColCounterparty = QStringLiteral("Получатель|Контрагент");
inline const QString ColWarehouse = QStringLiteral("Склад");
inline const QString ColSum = QStringLiteral("Сумма|Сумма");
inline const QString ColOffset = QStringLiteral("Зачтено|Сумма");
inline const QString ColOffsetCrn = QStringLiteral("Зачтено|Валюта");
inline const QString LblFrom = QStringLiteral("Дата с");
inline const QString LblTo = QStringLiteral("по");
inline const QString CapOperTypes = QStringLiteral("Тип операций");
inline const QString CapNoDept = QStringLiteral("Полностью отгруженные");
inline const QString CapDept = QStringLiteral("Недоотгруденные");
inline const QString CapShowOper = QStringLiteral("Показывать операции");
inline const QString CapReserveOpers = QStringLiteral("Операции по резервированию");
inline const QString LblWarehouse = QStringLiteral("Склад:");
inline const QString LblWare = QStringLiteral("Товар:");
// RepRezModel::recipientPick takes entry 0 as the representative, so a box filled from these two
// needs KindRepr first.
inline const QString KindRepr = QStringLiteral("Представитель");
inline const QString KindCounterparty = QStringLiteral("Контрагент");
} // namespace RepRezTexts
