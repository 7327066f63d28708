/*
 * Gives each right a compile-time number and pairs it with a Russian caption in one table. Code
 * that checks a right uses the constant, as WareRight does with WaresArchiving, while the table
 * serves code that needs to walk the rights or show their names. The numbers are shared with the
 * server and the database, so changing one here alone would make a check ask for a different
 * right.
 */
#pragma once

// Function (right) numbers as groups are granted them, shared by the client and the server so that both ask
// for the same number. The names are the installation's; the database seeds the same table.

namespace ravel::func {

// The sign is significant: 13 without the minus is Users, a separate right. Code that treats
// negative ids as invalid would drop this one.
inline constexpr int Admin = -13;
inline constexpr int WareOps = 1;
inline constexpr int FinanceOps = 2;
inline constexpr int Counterparties = 3;
inline constexpr int OffsetOps = 4;
inline constexpr int CatalogApproval = 5;
inline constexpr int AccountsWarehouses = 6;
inline constexpr int ArchiveView = 7;
// The numbering has gaps, 8 here and 24 further down, so a right's number is not its position in
// All. The two agree from 1 to 7 and then part: All[8] is Currencies, number 9.
inline constexpr int Currencies = 9;
// Checked through WareRight before the ware and category edit dialogs open, so it governs creating
// and editing as well as archiving.
inline constexpr int WaresArchiving = 10;
inline constexpr int OpeningBalances = 11;
inline constexpr int PeriodClosing = 12;
inline constexpr int Users = 13;
inline constexpr int Replicators = 14;
inline constexpr int Balance = 15;
inline constexpr int VisaFinance = 16;
inline constexpr int VisaWareIn = 17;
inline constexpr int VisaWareOut = 18;
inline constexpr int VisaOffset = 19;
inline constexpr int VisaCounterparty = 20;
inline constexpr int Revaluation = 21;
inline constexpr int VisaWareOpening = 22;
inline constexpr int VisaFinanceOpening = 23;
inline constexpr int Reservation = 25;
inline constexpr int Documents = 26;
inline constexpr int BudgetCreate = 100;
inline constexpr int BudgetDelete = 101;
inline constexpr int BudgetEdit = 102;
inline constexpr int BudgetLineCorrect = 103;
inline constexpr int BudgetStructure = 104;
// Lies apart from the other budget rights, 100 to 104; a range test over those would miss it.
inline constexpr int Budgets = 110;
inline constexpr int Costing = 1001;
inline constexpr int CostComparison = 1002;
inline constexpr int AccountCard = 2001;
inline constexpr int Settlements = 2002;
inline constexpr int ShipmentReports = 2003;
inline constexpr int MonthlyCosts = 2004;
inline constexpr int Report2005 = 2005;
inline constexpr int CounterpartyResult = 2006;
inline constexpr int WareResult = 2007;
inline constexpr int AutoPosting = 2008;
inline constexpr int OperationGeneration = 2009;
inline constexpr int WarehouseMovement = 2010;
inline constexpr int InterestAccrual = 5000;

/// A business argument meaning "granted without a business" (administration rows).
inline constexpr int NoBusiness = -1;

// name points at a string literal, so nothing has to free it. It must be decoded as UTF-8, for
// example with QString::fromUtf8, or the Cyrillic text comes out garbled.
struct FuncInfo {
    int id;
    const char* name; // UTF-8
};

// Holds one row for each right above, in the same order; NoBusiness is absent because it is an
// argument value and not a right. The compiler does not tie the two lists together: a constant
// added without its row still builds, but is missing wherever this table is walked. The array
// takes its size from the rows, so no count needs updating.
inline constexpr FuncInfo All[] = {
    {Admin, "Администрирование"},
    {WareOps, "Складские операции"},
    {FinanceOps, "Финансовые операции"},
    {Counterparties, "Работа с контрагентами"},
    {OffsetOps, "Взаимозачетные операции"},
    {CatalogApproval, "Визирование данных каталога"},
    {AccountsWarehouses, "Счета и склады"},
    {ArchiveView, "Просмотр архива операций"},
    {Currencies, "Валюты и курсы"},
    {WaresArchiving, "Товары и архивация"},
    {OpeningBalances, "Ввод остатков"},
    {PeriodClosing, "Закрытие периода"},
    {Users, "Пользователи, группы и права"},
    {Replicators, "Репликаторы"},
    {Balance, "Баланс"},
    {VisaFinance, "Визирование финансовых операций"},
    {VisaWareIn, "Визирование приходных складских операций"},
    {VisaWareOut, "Визирование расходных складских операций"},
    {VisaOffset, "Визирование взаимозачетных операций"},
    {VisaCounterparty, "Визирование операций по контрагентам"},
    {Revaluation, "Переоценка"},
    {VisaWareOpening, "Визирование ввода складских остатков"},
    {VisaFinanceOpening, "Визирование ввода финансовых остатков"},
    {Reservation, "Резервирование"},
    {Documents, "Документы"},
    {BudgetCreate, "Создание бюджетов"},
    {BudgetDelete, "Удаление бюджетов"},
    {BudgetEdit, "Редактирование бюджетов"},
    {BudgetLineCorrect, "Коррекция строк бюджета"},
    {BudgetStructure, "Структура бюджетов"},
    {Budgets, "Бюджеты"},
    {Costing, "Себестоимость"},
    {CostComparison, "Сравнение себестоимости"},
    {AccountCard, "Карточка счета"},
    {Settlements, "Взаиморасчеты с контрагентами"},
    {ShipmentReports, "Отчеты по отгрузкам и остаткам"},
    {MonthlyCosts, "Среднемесячные несырьевые затраты"},
    {Report2005, "Отчет по Ворсе"},
    {CounterpartyResult, "Результат по контрагентам"},
    {WareResult, "Результат по товарам и группам"},
    {AutoPosting, "Автопроводки"},
    {OperationGeneration, "Генерация операций"},
    {WarehouseMovement, "Движение по складу"},
    {InterestAccrual, "Начисление процентов"},
};

} // namespace ravel::func
