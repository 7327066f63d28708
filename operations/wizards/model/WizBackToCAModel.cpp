/*
 * Writes the return of a receipt to its supplier and then corrects the average cost of whatever
 * stock of those wares remains. Save creates the return from the lines kept by the base class and
 * visas it, and revalueRest then works on the stock left after it. All of this runs inside one
 * saveInTransaction call, so a failure in the revaluation also undoes the return. Validate must
 * have passed first, because Save divides by the returned quantities.
 */
#include "operations/wizards/model/WizBackToCAModel.h"

#include "common/OperKinds.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"

#include <cmath>

using ravel::Value;
namespace T = WizTexts;

void WizBackToCAModel::Init(qint64 id_Oper) {
    load(id_Oper, true, T::TxtNotReceipt, T::CmtBackToCA);
}

ModelCheck WizBackToCAModel::Validate() {
    postLines();
    // The representative is asked for in every case: whether a revaluation will need it is known
    // only after the return has been visaed.
    if (FRepr.Name.trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, OperTexts::TxtNoRepr, "edRepr");
    return validateLines();
}

bool WizBackToCAModel::Save(double rate) {
    return saveInTransaction([this, rate] {
        WizHeader h = backHeader(false, T::CmtBackToCA);
        h.Id_CurrencyOper = Value(headerInt("Id_CurrencyOper"));
        h.Id_CurrencyInv = Value(headerInt("Id_CurrencyBsn"));
        const qint64 back = m_oper.addHeader(h, T::TxtBackError);
        forEachLine([&] {
            const double amount = lineValue("BackAmount");
            // The price is derived back from the returned sum, so a settled line goes out at its
            // settled price: 360 for 4 units gives 90.
            m_oper.addLine(back, lineField("id_Goods"), lineField("id_Measure"), amount,
                           lineValue("BackSumm") / amount, Value(), false, T::TxtBackLinesError);
        });
        m_oper.visa(back, T::TxtBackVisaError);
        const qint64 offset = revalueRest(rate, h.id_Warehouse);
        // FID_Oper becomes the offset when there is one, otherwise the return itself.
        return offset ? offset : back;
    });
}

qint64 WizBackToCAModel::revalueRest(double rate, const Value& wh) {
    // The remaining stock of a returned ware is revalued once the return has left the warehouse.
    bool needed = false;
    // One ware with stock left is enough to go on; without any, the method leaves before creating
    // headers that would have no lines.
    for (cdsOperWare.first(); !cdsOperWare.eof() && !needed; cdsOperWare.next())
        needed = m_oper.costOf(lineField("id_Goods"), wh).amount > 0;
    cdsOperWare.first();
    if (!needed)
        return 0;
    const Value bsn(headerInt("id_business"));
    const Value curBsn(headerInt("Id_CurrencyBsn"));
    WizHeader r;
    r.OperVid = ravel::operkind::Ware;
    r.id_business = bsn;
    r.Id_CurrencyOper = curBsn;
    r.id_Repr = FRepr.ID;
    r.id_Warehouse = wh;
    r.Id_CurrencyInv = curBsn;
    r.OpComment = T::CmtBackToCAReVal;
    const qint64 out = m_oper.addHeader(r, T::TxtReValError);
    // The same header serves the receipt, with the direction turned and no Id_CurrencyInv.
    r.OperTypeIn = true;
    r.Id_CurrencyInv = Value();
    const qint64 in = m_oper.addHeader(r, T::TxtReValError);
    double d = 0;
    forEachLine([&] {
        const WizOper::Cost c = m_oper.costOf(lineField("id_Goods"), wh);
        // Wares that are used up get no revaluation lines, and the division by c.amount below
        // stays defined.
        if (c.amount <= 0)
            return;
        const double p = lineValue("PriceOper");
        const double b = lineValue("BackAmount");
        // The average counts per unit of the ware's own measure, the return in the line's.
        const Value koef = lineField("RealKoef");
        // Two packs with a RealKoef of 12 count as 24 units.
        const double units = b * (koef.isNull() ? 1.0 : koef.toDouble());
        // The rest absorbs the gap between the returned sum and its cost at the average. With 6
        // units left at 100 and 4 returned at 130 (rate and coefficient 1), the gap is 520 - 400 =
        // 120, so n = 100 - 120 / 6 = 80 and d falls by 120.
        const double n = c.price - (p * b * rate - c.price * units) / c.amount;
        d -= (c.price - n) * c.amount;
        // The stock and its cost count in the ware's own measure, whatever measure the return was in.
        const Value measure = m_oper.wareMeasure(lineField("id_Goods"));
        m_oper.addLine(out, lineField("id_Goods"), measure, c.amount, std::abs(c.price), Value(), true,
                       T::TxtReValOutError);
        m_oper.addLine(in, lineField("id_Goods"), measure, c.amount, std::abs(n), Value(), false,
                       T::TxtReValInError);
    });
    m_oper.visa(out, T::TxtReValVisaError);
    m_oper.visa(in, T::TxtReValVisaError);
    // Without a difference there is nothing to offset; the two revaluation operations stay, and
    // Save answers the return's id.
    if (d == 0)
        return 0;
    WizHeader off;
    off.OperVid = ravel::operkind::Offset;
    off.id_business = bsn;
    // A loss in stock value (d below 0) makes an incoming offset, a gain an outgoing one.
    off.OperTypeIn = d < 0;
    off.Id_CurrencyOper = curBsn;
    off.PriceOper = std::abs(d);
    off.id_Repr = FRepr.ID;
    off.OpComment = T::CmtOffset;
    const qint64 last = m_oper.addHeader(off, T::TxtReValError);
    m_oper.visa(last, T::TxtReValVisaError);
    return last;
}
