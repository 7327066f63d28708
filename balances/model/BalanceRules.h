#pragma once

#include "balances/model/BalanceRow.h"
#include "core/model/TBlnDetailData.h"
#include "core/model/TParamBlnc.h"

#include <QString>

/// The article codes the balance windows treat apart.
namespace balcode {
inline constexpr int Separator = 200;
inline constexpr int Total = 100;
inline constexpr int Result = 180;
inline constexpr int Check = 110;
inline constexpr int CurrencyHeaderLevel = -13;
inline constexpr int MaxCurrencies = 5;
} // namespace balcode

/// How a balance row's cells are drawn, whatever draws them.
enum class BalanceLook {
    Plain,       // a row below the first level
    Top,         // a first-level row: bold on grey
    Highlighted, // 100, 180: bold on the tooltip colour, black text when selected
    CheckZero,   // 110 within its tolerance
    CheckFault,  // 110 beyond it: red
    Separator,   // 200: nothing but the window's colour
};

/// The rules of the balance tree's rows: what a row stands for, how it looks, which details and commands
/// it offers and the records it hands to the detail windows.
class BalanceRules {
public:
    static constexpr const char* AmountFormat = "### ### ### ##0.00";
    static constexpr const char* PreciseFormat = "### ### ### ##0.000000";

    /// A group row: of accounts, warehouses or manufactures, or of counterparties without a counterparty.
    static bool isGroup(const BalanceRow& r);
    /// The look of a row on the screen (print false) or on paper; top: the row has no parent.
    static BalanceLook look(const BalanceRow& r, bool top, bool print);
    /// An amount as the tree shows it: the absolute value formatted and trimmed, "-" before a negative one;
    /// empty for Null and on the separator row.
    static QString amountText(const ravel::Value& v, const QString& format, int ord);

    /// The object a row stands for, as "UN_ShowInRoot" takes it: the position (0..7) among account, account
    /// group, warehouse, warehouse group, counterparty, counterparty group, manufacture, manufacture group,
    /// -1 for none.
    static int rootObject(const BalanceRow& r);
    /// Whether "На первый уровень" (top false) or "Убрать с первого уровня" (top true) is offered.
    static bool firstLevelOffered(const BalanceRow& r, bool top);

    /// "Зачесть долг" and "Зачесть платежи теми же днями": a counterparty's row.
    static bool settlingOffered(const BalanceRow& r);
    /// The record the settling wizard opens with: the business and the row's counterparty.
    static TParamBlnc settlingRecord(const ravel::Value& business, const BalanceRow& r);

    /// "Детализация" of the production form.
    static bool categoryDetailOffered(int ord);
    /// "Детализация статьи" of the financial form.
    static bool articleDetailOffered(const BalanceRow& r);
    /// The record of "Детализация": the business, the as-of moment, the row's manufacture and one flag.
    static TBlnDetailData categoryRecord(const ravel::Value& business, const ravel::Value& dateTo,
                                         const BalanceRow& r);
    /// The record of "Детализация статьи".
    static TBlnDetailData articleRecord(const ravel::Value& business, const ravel::Value& dateTo,
                                        const ravel::Value& dateFrom, const BalanceRow& r);
    /// The title of "Детализация статьи"; a row without children adds its own name.
    static QString articleTitle(const BalanceRow& r, bool hasChildren);
    /// The caption of a category detail: its first flag's name, else "Детализация баланса".
    static QString categoryCaption(const TBlnDetailData& d);
    /// "True"/"False" of the six category flags, the end of a detail window's placement key.
    static QString flagsKey(const TBlnDetailData& d);
};
