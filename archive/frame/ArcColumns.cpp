/*
 * Builds the archive grid's column list from two constant tables with generated columns between
 * them. make turns a table row into a grid column, and ArcColumns joins the parts in display
 * order: 51 from Head, 30 generated and 2 from Tail, 83 in all. IsExtColumn later recognises the
 * generated columns by the title prefix given to them here.
 */
#include "archive/frame/ArcColumns.h"

#include "archive/model/ArcTexts.h"
#include "core/model/QuantityTotal.h"

using namespace ravel;

namespace {

// Each value is a separate bit, so flags combine: Hidden | Sum is 3, a column that starts hidden
// yet still carries a total.
enum Flag { None = 0, Sum = 1, Hidden = 2, Vertical = 4 };

// Only the narrow columns of a picture under an upright title have a width of their own; every other
// column is fitted to its title, its rows on screen and its total, so that none of them is cut.
struct Def {
    // In the title the part before "|" is the group heading and the part after it the column's
    // own; adjacent columns with the same group belong together. A width of 0 marks a column
    // without a fixed width.
    const char* field;
    const char* title;
    int width;
    int flags;
};

// The order of rows is the default column order. A field may occur more than once: CurrencyBsnName
// stands under three groups and OperSumCalced under two, so a field name alone does not identify a
// column.
const Def Head[] = {
    {"OperState", "Виза", 21, Vertical},
    {"OperVidName", "Тип", 22, Vertical},
    {"AutoGen", "Автомат.", 23, Vertical},
    {"OperNum", "Номер", 0, None},
    {"TypeName", "Приход/ Расход", 0, None},
    {"DateCreate", "Дата/время создания", 0, None},
    {"OnlyDate", "Дата создания", 0, None},
    {"Correct", "Корр.", 30, Vertical},
    {"WareName", "Наименование товара/услуги", 0, None},
    {"AmountOper", "Количество|Кол-во", 0, Sum},
    {"MeasureName", "Количество|Ед. изм.", 0, None},
    {"PriceOper", "Сумма|Цена", 0, Sum},
    {"SummOper", "Сумма|Сумма", 0, Sum},
    {"SummOperIn", "Сумма|Приход", 0, Hidden},
    {"SummOperOut", "Сумма|Расход", 0, Hidden},
    {"CurrencyOperShortName", "Сумма|Валюта", 0, None},
    {"PriceInv", "Себестоимость|Себест. ед.", 0, Sum},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма", 0, None},
    {"CurrencyInvShortName", "Себестоимость|Валюта", 0, None},
    // The first letter of "Cумма" is a Latin C, as the users know it.
    {"SummSys", "Зачтено|C\u0443\u043c\u043c\u0430", 0, Sum},
    {"SummSysIn", "Зачтено|Приход", 0, Hidden},
    {"SummSysOut", "Зачтено|Расход", 0, Hidden},
    {"CurrencySysShortName", "Зачтено|Валюта", 0, None},
    {"SrcName", "Участники|Свой объект", 0, None},
    {"ReprName", "Участники|Чужой объект", 0, None},
    {"ContrAgentName", "Участники|Контрагент", 0, None},
    {"OperDeltaCrn", "Прибыль|По операции", 0, Sum},
    {"OperRateDeltaCrn", "Прибыль|Курсовая", 0, Sum},
    {"OperTotalDeltaCrn", "Прибыль|Итого", 0, Sum},
    {"Rent", "Прибыль|Рентабельность (%)", 0, None},
    {"CurrencyBsnName", "Прибыль|Валюта", 0, None},
    {"OperSumCalced", "В валюте бизнеса|Сумма", 0, Sum},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено", 0, Sum},
    {"CRN_OperSumRez", "В валюте бизнеса|Итого", 0, None},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта", 0, None},
    {"BusinessName", "Бизнес", 0, None},
    {"KoeffName", "Суть", 0, None},
    {"FormalDistribName", "Распределение|Формальное", 0, None},
    {"FuncDistribName", "Распределение|Функциональное", 0, None},
    {"CreatorFIO", "Создал", 0, None},
    {"CheckerFIO", "Проверка|Проверил", 0, None},
    {"CheckDate", "Проверка|Дата", 0, None},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная", 0, None},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", 0, None},
    {"Contract", "Документ|Договор", 0, None},
    {"OperTypeSIGN", "Бюджет|Знак", 0, Hidden},
    {"OperSumCalced", "Бюджет|Сумма", 0, Hidden | Sum},
    {"OperSum_OfferCalced", "Бюджет|Зачтено", 0, Hidden | Sum},
    {"CRN_OperSumRez", "Бюджет|Итого", 0, None},
    {"CurrencyBsnName", "Бюджет|Валюта", 0, Hidden},
    {"OpComment", "Комментарий", 0, None},
};

// Kept apart from Head because these two columns come after the generated ones.
const Def Tail[] = {
    {"RealDataCreate", "Создана (точн.)", 0, None},
    {"id_Oper", "№№", 0, None},
};

// The strings are decoded as UTF-8, which the Cyrillic titles need.
DataGridColumn make(const Def& d) {
    DataGridColumn c;
    c.fieldName = QString::fromUtf8(d.field);
    c.title = QString::fromUtf8(d.title);
    c.width = d.width;
    c.visible = !(d.flags & Hidden);
    c.verticalTitle = d.flags & Vertical;
    if (d.flags & Sum) {
        DataGridFooterCell sum;
        sum.kind = DataGridFooterCell::Kind::Sum;
        // Quantities may be in different units, so this total also gets the measure field to
        // compare by and the tip for unlike units. The other sums are left without them.
        if (c.fieldName == u"AmountOper") {
            sum.alikeField = QuantityTotal::MeasureField;
            sum.unlikeTip = QuantityTotal::TipUnlike;
        }
        // A column without the Sum flag keeps its default footers.
        c.footers = {sum};
    }
    return c;
}

} // namespace

QVector<DataGridColumn> ArcColumns() {
    QVector<DataGridColumn> out;
    for (const Def& d : Head)
        out.append(make(d));
    // Gives Str1 to Str15 and then Dig1 to Dig15; the first letter of the prefix picks the word
    // for the title. For example, Dig3 is titled with the group prefix followed by "Число 3".
    for (const char* kind : {"Str", "Dig"}) {
        const QString word = QString::fromUtf8(*kind == 'S' ? "Строка " : "Число ");
        for (int i = 1; i <= 15; ++i) {
            DataGridColumn c;
            c.fieldName = QString::fromLatin1(kind) + QString::number(i);
            // The prefix has to stay in the title, since IsExtColumn looks for it there.
            c.title = TxtBudgetGroup + word + QString::number(i);
            // These columns start hidden and have no total.
            c.visible = false;
            out.append(c);
        }
    }
    for (const Def& d : Tail)
        out.append(make(d));
    return out;
}

// The test is on the title, not on the field, and is case-sensitive, so rewording a title can
// change the answer.
bool IsExtColumn(const DataGridColumn& column) {
    return column.title.contains(TxtBudgetGroup);
}
