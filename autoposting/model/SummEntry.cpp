/*
 * Converts a stored amount formula into the values of its entry pages and back. The stored fields
 * are shared between kinds, Summ_Koeff and Summ_B above all, so the kind decides which page they
 * are read into and written from. check() is separate from writeTo(), which writes without
 * testing, so a caller checks first.
 */
#include "autoposting/model/SummEntry.h"

#include "autoposting/model/ApTexts.h"

using namespace ravel;

SummEntry SummEntry::from(const TSummData& d) {
    SummEntry e;
    e.kind = d.formType;
    // A Null id and one of 0 or below all become -1, so later code needs a single test, cnstItem >
    // 0, for a chosen constant.
    e.cnstItem = d.id_CnstItem.isNull() || SummNumber(d.id_CnstItem) <= 0
                     ? -1
                     : static_cast<qint64>(SummNumber(d.id_CnstItem));
    for (PercentPage* p : {&e.percent, &e.reverse}) {
        p->byConstant = e.cnstItem > 0;
        p->useSys = d.Summ_UseSys;
    }
    e.linearUseSys = d.Summ_UseSys;
    switch (d.formType) {
    case summkind::Constant:
        e.value = SummNumber(d.Summ_B);
        break;
    case summkind::Percent:
    case summkind::ReversePercent: {
        // The coefficient goes to the page of the stored kind alone, while the loop below gives
        // the constant's factor and sign to both pages, so changing between the two percentage
        // kinds keeps them. A Null sign reads as "+".
        PercentPage& p = d.formType == summkind::Percent ? e.percent : e.reverse;
        p.koeff = SummNumber(d.Summ_Koeff);
        for (PercentPage* q : {&e.percent, &e.reverse}) {
            q->k = SummNumber(d.K_CnstItem);
            q->znak = d.ZnakCnstItem.isNull() ? QStringLiteral("+") : d.ZnakCnstItem.toString();
        }
        break;
    }
    case summkind::Linear: {
        e.inPercent = d.inPercent;
        // Pairs each sign with its coefficient, so one loop handles the three terms; writeTo()
        // uses the same table in the other direction.
        const Value* terms[3][2] = {
            {&d.Summ_Znak, &d.Summ_Koeff}, {&d.Summ_Znak2, &d.Summ_Koeff2}, {&d.Summ_Znak3, &d.Summ_Koeff3}};
        for (int i = 0; i < 3; ++i) {
            e.znak[i] = terms[i][0]->isNull() ? QString() : terms[i][0]->toString();
            e.koeff[i] = SummNumber(*terms[i][1]);
        }
        e.addend = SummNumber(d.Summ_B);
        break;
    }
    case summkind::ByQuantity:
        e.quantityKoeff = SummNumber(d.Summ_Koeff);
        break;
    default:
        break;
    }
    return e;
}

// Collects every failure instead of stopping at the first, so an empty result means the entry
// passed. A coefficient of 0 counts as not entered, but only for a term koeffEnabled() accepts,
// the same test writeTo() uses.
QVector<ModelCheck> SummEntry::check() const {
    QVector<ModelCheck> failed;
    if (kind == 0)
        failed.append(ModelCheck::fail(QString(), aptext::NoKindChosen, summfield::Kind));
    const QString fields[3] = {summfield::Koeff1, summfield::Koeff2, summfield::Koeff3};
    for (int i = 0; i < 3; ++i)
        if (koeffEnabled(i) && koeff[i] == 0)
            failed.append(ModelCheck::fail(QString(), aptext::NoValueEntered, fields[i]));
    return failed;
}

void SummEntry::writeTo(TSummData& d) const {
    d.formType = kind;
    // Cleared before the switch, which fills in only what the chosen kind uses. Without this a
    // formula changed from linear to constant would keep its old terms.
    d.Summ_Formulas = Value();
    d.Summ_Koeff = d.Summ_Koeff2 = d.Summ_Koeff3 = Value();
    d.Summ_Znak = d.Summ_Znak2 = d.Summ_Znak3 = Value();
    d.Summ_B = Value();
    d.inPercent = false;
    d.Summ_UseSys = false;
    switch (kind) {
    case summkind::Constant:
        d.Summ_B = value;
        break;
    case summkind::Percent:
    case summkind::ReversePercent: {
        const PercentPage& p = kind == summkind::Percent ? percent : reverse;
        // The percentage comes from a constant or from a typed coefficient: in the first case
        // Summ_Koeff stays Null from the clearing above, in the second id_CnstItem becomes Null.
        if (p.byConstant) {
            d.id_CnstItem = cnstItem > 0 ? Value(cnstItem) : Value();
            d.ZnakCnstItem = p.znak;
            d.K_CnstItem = p.k;
        } else {
            d.Summ_Koeff = p.koeff;
            d.id_CnstItem = Value();
        }
        d.Summ_UseSys = p.useSys;
        break;
    }
    case summkind::Linear: {
        d.inPercent = inPercent;
        d.Summ_UseSys = linearUseSys;
        Value* terms[3][2] = {
            {&d.Summ_Znak, &d.Summ_Koeff}, {&d.Summ_Znak2, &d.Summ_Koeff2}, {&d.Summ_Znak3, &d.Summ_Koeff3}};
        // A term that is not enabled keeps the Null sign and coefficient set above.
        for (int i = 0; i < 3; ++i)
            if (koeffEnabled(i)) {
                *terms[i][0] = znak[i];
                *terms[i][1] = koeff[i];
            }
        d.Summ_B = addend;
        break;
    }
    case summkind::ByQuantity:
        d.Summ_Koeff = quantityKoeff;
        break;
    default:
        break;
    }
    // Sign and factor only count together. An empty sign drops the factor, and the second test
    // then sees that result, so the order matters: an empty sign with factor 5 ends as an empty
    // sign and a Null factor. A "-" with factor 0 loses its sign.
    if (d.ZnakCnstItem.isNull() || d.ZnakCnstItem.toString().isEmpty())
        d.K_CnstItem = Value();
    if (d.K_CnstItem.isNull() || SummNumber(d.K_CnstItem) == 0)
        d.ZnakCnstItem = QString();
}

WareAmountEntry WareAmountEntry::from(const Value& koeff, const Value& addend) {
    return {SummNumber(koeff), SummNumber(addend)};
}

ModelCheck WareAmountEntry::check() const {
    // One of the two is enough: a coefficient of 0 with an addend of 5 passes, and only both at 0
    // fail.
    if (koeff == 0 && addend == 0)
        return ModelCheck::fail(QString(), aptext::NoValueEntered, summfield::AmountKoeff);
    return ModelCheck::ok();
}
