#pragma once

#include <QString>

// The archive's user texts, each spelt once.

/// The archive's fields that hold the moment an operation was written: shown with the time of day; the
/// archive's other dates are days.
inline bool ArcShowsTimeOfDay(const QString& fieldName) {
    return fieldName.compare(QLatin1String("DateCreate"), Qt::CaseInsensitive) == 0 ||
           fieldName.compare(QLatin1String("RealDataCreate"), Qt::CaseInsensitive) == 0;
}

/// The archive's figures that multiply into a line's sum, its quantity and its unit figures: shown with the
/// digits they hold, up to four, so that the quantity times the price as shown is the sum as shown.
inline bool ArcShowsUnitFigure(const QString& fieldName) {
    for (const char* name : {"AmountOper", "PriceOper", "PriceInv"})
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

inline const QString CapArc = QStringLiteral("Архив операций");
inline const QString TxtRecordCount = QStringLiteral("Всего записей: ");
inline const QString TxtCellValue = QStringLiteral("Значение: ");
inline const QString TxtSelectionSum = QStringLiteral("Сумма: ");
inline const QString TxtBudgetGroup = QStringLiteral("Бюджет|");
inline const QString TxtColumnValues = QStringLiteral("Значения ");

// Menus of the frame.
inline const QString CapOperFilter = QStringLiteral("Тип операций");
inline const QString CapUserFilter = QStringLiteral("Обработчик");
inline const QString CapVisaFilter = QStringLiteral("Визирование");
inline const QString CapDateMenu = QStringLiteral("Дата");
// The period's two dates beside «Дата», as a refusal names them.
inline const QString FldDateFrom = QStringLiteral("Дата с");
inline const QString FldDateTo = QStringLiteral("Дата по");
inline const QString CapRates = QStringLiteral("Курсы валют");
inline const QString HintPeriodPending =
    QStringLiteral("Период изменен: операции за него будут показаны после «Обновить»");

// The settings dialog, the analysis and the sums windows.
inline const QString CapArcProp = QStringLiteral("Настройка списка операций");
inline const QString CapArcAnaliz = QStringLiteral("Суммы операций");
// The analysis's visa column: what the archive shows as a picture, in words.
inline const QString TxtVisaYes = QStringLiteral("Да");
inline const QString TxtVisaNo = QStringLiteral("Нет");
inline const QString TxtVisaMarked = QStringLiteral("Помечена");
// The passes of the analysis window's copy, in the progress window.
inline const QString PrgCopyStructure = QStringLiteral("Копирование структуры данных");
inline const QString PrgCopyData = QStringLiteral("Копирование данных");
inline const QString PrgFormatData = QStringLiteral("Форматирование данных");
inline const QString PrgMakeTable = QStringLiteral("Создание таблицы");
inline const QString TxtExcelExportError = QStringLiteral("Произошла ошибка при выгрузке данных в Excel");

// The budget-item menu.
inline const QString TxtAssignBudgetItem = QStringLiteral("Назначить финансовым операциям статью");
inline const QString CapConfirmAction = QStringLiteral("Подтвердите действие");
