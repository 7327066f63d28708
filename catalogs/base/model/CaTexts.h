/*
 * Gives the counterparty windows their parameter names, tree node captions, action captions and
 * messages as inline constants, so each including source shares one object per name. The CaTexts
 * namespace keeps them apart from global constants of the same name in the group tree headers.
 */
#pragma once

#include <QString>

// Names and user texts of the counterparty windows, each spelt once (TxtChangedData also serves the
// currency and ware dialogs).
namespace CaTexts {

// Parameters.
inline const QString ParBusiness = QStringLiteral("@id_business");
// Not interchangeable with ParBusiness: the two spell different parameter names, and a parameter
// is found by its exact name.
inline const QString ParBsn = QStringLiteral("@id_Bsn");
inline const QString ParIsOwn = QStringLiteral("@isOwn");
inline const QString ParUser = QStringLiteral("@id_User");
inline const QString ParDisabled = QStringLiteral("@Disabled");
inline const QString ParCAGroup = QStringLiteral("@id_CAGroup");
inline const QString ParContrAgent = QStringLiteral("@id_ContrAgent");
inline const QString ParRepr = QStringLiteral("@id_Repr");
// Distinct from ParCAGroup, which spells "@id_CAGroup".
inline const QString ParGroup = QStringLiteral("@id_Group");
inline const QString ParReturn = QStringLiteral("@RETURN_VALUE");

// Fixed nodes of the group tree.
inline const QString NodeNoGroup = QStringLiteral("Без группы");
// Longer than the general tree's TxtFullListNode, which stops at "Полный список".
inline const QString NodeFullList = QStringLiteral("Полный список контрагентов");
inline const QString NodeAllRepr = QStringLiteral("Все представители");
inline const QString NodeUndefined = QStringLiteral("Контрагент не определен");

// Action captions.
inline const QString aNew = QStringLiteral("Создать");
inline const QString aProperty = QStringLiteral("Редактировать");
inline const QString aDelete = QStringLiteral("Удалить");
inline const QString aRefreshe = QStringLiteral("Обновить");
inline const QString aExcelExp = QStringLiteral("Экспортировать в Excel");

// Messages and captions.
inline const QString CapConfirmDelete = QStringLiteral("Подтвердите удаление");
// TfGroupTree.h has a global CapConfirmDelete besides the one here, so a using directive for
// CaTexts makes the bare name ambiguous where both headers are included.
inline const QString CapNotAllData = QStringLiteral("Введены не все данные");
inline const QString CapNameExists = QStringLiteral("Такое название категории уже существует");
inline const QString CapConfirmChanges = QStringLiteral("Подтвердите изменения");
inline const QString TxtChangedData = QStringLiteral("Были изменены следующие данные:");
inline const QString TxtNoName = QStringLiteral("Не введено наименование");
// GroupTreeModel.h holds the same wording under the same name; a change of text has to be made in
// both places.
inline const QString TxtGroupExists = QStringLiteral("Группа с таким название уже существует");
inline const QString TxtSaveError = QStringLiteral("Ошибка при сохранении");
inline const QString TxtDeleteError = QStringLiteral("Ошибка при удалении");
inline const QString TxtPropSaveError = QStringLiteral("Ошибка при сохранении свойств");
inline const QString TxtCommentsSaveError = QStringLiteral("Ошибка при сохранении списка комментариев");
inline const QString TxtContactsSaveError = QStringLiteral("Ошибка при сохранении контактных данных");
// Starts in lower case, so it reads as an item of a list and not as a sentence of its own.
inline const QString TxtCommentsChanged = QStringLiteral("изменены комментарии");
inline const QString TxtContactsChanged = QStringLiteral("изменены контактные данные");
// The trailing space is part of the text: what is inserted gets appended directly.
inline const QString ItemInsert = QStringLiteral("Вставить ");
// Brings its own comma and spaces, so a name and 15 join as "name, код 15".
inline const QString CodeSuffix = QStringLiteral(", код ");

} // namespace CaTexts
