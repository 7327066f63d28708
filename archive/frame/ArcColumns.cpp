#include "archive/frame/ArcColumns.h"

#include "archive/model/ArcTexts.h"

using namespace ravel;

namespace {

enum Flag { None = 0, Sum = 1, Hidden = 2, Vertical = 4 };

struct Def {
    const char* field;
    const char* title;
    int width;
    int flags;
};

const Def Head[] = {
    {"OperState", "Виза", 21, Vertical},
    {"OperVidName", "Тип", 22, Vertical},
    {"AutoGen", "Автомат.", 23, Vertical},
    {"OperNum", "Номер", 116, None},
    {"TypeName", "Приход/ Расход", 62, None},
    {"DateCreate", "Дата/время создания", 101, None},
    {"OnlyDate", "Дата создания", 110, None},
    {"Correct", "Корр.", 30, Vertical},
    {"WareName", "Наименование товара/услуги", 148, None},
    {"AmountOper", "Количество|Кол-во", 63, Sum},
    {"MeasureName", "Количество|Ед. изм.", 57, None},
    {"PriceOper", "Сумма|Цена", 53, Sum},
    {"SummOper", "Сумма|Сумма", 0, Sum},
    {"SummOperIn", "Сумма|Приход", 0, Hidden},
    {"SummOperOut", "Сумма|Расход", 0, Hidden},
    {"CurrencyOperShortName", "Сумма|Валюта", 53, None},
    {"PriceInv", "Себестоимость|Себест. ед.", 0, Sum},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма", 0, None},
    {"CurrencyInvShortName", "Себестоимость|Валюта", 0, None},
    // The first letter of "Cумма" is a Latin C, as the users know it.
    {"SummSys", "Зачтено|C\u0443\u043c\u043c\u0430", 84, Sum},
    {"SummSysIn", "Зачтено|Приход", 0, Hidden},
    {"SummSysOut", "Зачтено|Расход", 0, Hidden},
    {"CurrencySysShortName", "Зачтено|Валюта", 62, None},
    {"SrcName", "Участники|Свой объект", 100, None},
    {"ReprName", "Участники|Чужой объект", 100, None},
    {"ContrAgentName", "Участники|Контрагент", 106, None},
    {"OperDeltaCrn", "Прибыль|По операции", 85, Sum},
    {"OperRateDeltaCrn", "Прибыль|Курсовая", 76, Sum},
    {"OperTotalDeltaCrn", "Прибыль|Итого", 73, Sum},
    {"Rent", "Прибыль|Рентабельность (%)", 91, None},
    {"CurrencyBsnName", "Прибыль|Валюта", 63, None},
    {"OperSumCalced", "В валюте бизнеса|Сумма", 0, Sum},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено", 0, Sum},
    {"CRN_OperSumRez", "В валюте бизнеса|Итого", 0, None},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта", 87, None},
    {"BusinessName", "Бизнес", 103, None},
    {"KoeffName", "Суть", 110, None},
    {"FormalDistribName", "Распределение|Формальное", 100, None},
    {"FuncDistribName", "Распределение|Функциональное", 100, None},
    {"CreatorFIO", "Создал", 100, None},
    {"CheckerFIO", "Проверка|Проверил", 127, None},
    {"CheckDate", "Проверка|Дата", 82, None},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная", 115, None},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", 115, None},
    {"Contract", "Документ|Договор", 115, None},
    {"OperTypeSIGN", "Бюджет|Знак", 0, Hidden},
    {"OperSumCalced", "Бюджет|Сумма", 0, Hidden | Sum},
    {"OperSum_OfferCalced", "Бюджет|Зачтено", 0, Hidden | Sum},
    {"CRN_OperSumRez", "Бюджет|Итого", 0, None},
    {"CurrencyBsnName", "Бюджет|Валюта", 0, Hidden},
    {"OpComment", "Комментарий", 120, None},
};

const Def Tail[] = {
    {"RealDataCreate", "Создана (точн.)", 100, None},
    {"id_Oper", "№№", 0, None},
};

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
        c.footers = {sum};
    }
    return c;
}

} // namespace

QVector<DataGridColumn> ArcColumns() {
    QVector<DataGridColumn> out;
    for (const Def& d : Head)
        out.append(make(d));
    for (const char* kind : {"Str", "Dig"}) {
        const QString word = QString::fromUtf8(*kind == 'S' ? "Строка " : "Число ");
        for (int i = 1; i <= 15; ++i) {
            DataGridColumn c;
            c.fieldName = QString::fromLatin1(kind) + QString::number(i);
            c.title = TxtBudgetGroup + word + QString::number(i);
            c.width = 60;
            c.visible = false;
            out.append(c);
        }
    }
    for (const Def& d : Tail)
        out.append(make(d));
    return out;
}

bool IsExtColumn(const DataGridColumn& column) {
    return column.title.contains(TxtBudgetGroup);
}
