/*
 * Holds the Russian captions, messages and progress patterns of the catalog copy as inline
 * constants, so the files that include it share one object for each text. Texts with %1, %2 or %3
 * are patterns: the code that shows them fills the markers with arg(), so markers and arg() calls
 * have to change together.
 */
#pragma once

#include <QString>

// The user texts of the catalog copy window.
namespace BsnImpTexts {
inline const QString CapBsnImp = QStringLiteral("Импорт данных в бизнес");
inline const QString LblTarget = QStringLiteral("Выберите бизнес, в который нужно импортировать данные:");
inline const QString LblSource = QStringLiteral("Выберите бизнес, данные которого Вы хотите импортировать:");
inline const QString LblOptions = QStringLiteral("Выберите данные для экспорта:");
inline const QString CapImport = QStringLiteral("Импортировать");
inline const QString CapClose = QStringLiteral("Закрыть");
inline const QString CapAcc = QStringLiteral("Счета");
inline const QString CapAccGrp = QStringLiteral("Группы счетов");
inline const QString CapWH = QStringLiteral("Склады");
inline const QString CapWHGrp = QStringLiteral("Группы складов");
inline const QString CapCA = QStringLiteral("Контрагенты");
inline const QString CapCAGrp = QStringLiteral("Группы контрагентов");
inline const QString CapMN = QStringLiteral("Производства");
inline const QString CapMNGrp = QStringLiteral("Группы производств");
inline const QString CapWare = QStringLiteral("Каталог товаров");
inline const QString CapAccState = QStringLiteral("Остатки на счетах");
inline const QString CapToBaseCrn = QStringLiteral("Конвертировать в учетную валюту");
inline const QString CapCAState = QStringLiteral("Задолженности по контрагентам");
inline const QString CapWareState = QStringLiteral("Товарные остатки");
inline const QString CapNotAllData = QStringLiteral("Введены не все данные");
inline const QString TxtNoTarget = QStringLiteral("Не выбран бизнес");
inline const QString TxtNoSource = QStringLiteral("Не выбран бизнес-источник данных");
inline const QString CapError = QStringLiteral("Ошибка");
// The marker %1 stands twice and a single arg() fills both places, so the pattern takes one
// business name.
inline const QString TxtSameBusiness =
    QStringLiteral("Нельзя импортировать данные в бизнес %1 из бизнеса %1");
// BsnImpModel::step() puts the target's name here. The closing sentence holds because the throw
// comes before copy() commits.
inline const QString TxtRefused =
    QStringLiteral("Импорт не выполнен: нет прав на изменение справочников бизнеса %1. Ничего не записано.");
inline const QString CapDone = QStringLiteral("Импорт данных завершен");
// The trailing space separates the sentence from a text appended to it.
inline const QString TxtDone = QStringLiteral("Данные успешно импортированы\nЗатрачено времени ");
inline const QString TxtAskClose = QStringLiteral("Закрыть импорт данных?");
// The passes of a copy, in the progress window.
inline const QString PrgAccounts = QStringLiteral("Импорт счетов");
inline const QString PrgWarehouses = QStringLiteral("Импорт складов");
inline const QString PrgCounterparties = QStringLiteral("Импорт контрагентов и представителей");
inline const QString PrgManufactures = QStringLiteral("Импорт производств");
// Takes the pass caption, the step counted from 1 and the number of steps, which includes the one
// for objects outside groups: 3 groups end with "группа 4 из 4". The caption goes in first, so a
// marker inside it would be filled by the next arg().
inline const QString PrgGroup = QStringLiteral("%1 группа %2 из %3");
inline const QString PrgMeasures = QStringLiteral("Импорт единиц измерения");
inline const QString PrgCategoryList = QStringLiteral("Получение списка категорий товаров...");
// The marker takes the name of the category about to be copied.
inline const QString PrgCategory = QStringLiteral("Импорт каталога товаров \"%1\"");
} // namespace BsnImpTexts
