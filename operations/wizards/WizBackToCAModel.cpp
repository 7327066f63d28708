/*
 * Records a return to a supplier and, where stock of the returned wares remains, revalues that
 * stock to absorb the difference between return price and current cost. Save works in stages that
 * depend on each other: the return is written and given its visa, then costs are read, then an
 * outgoing and incoming revaluation pair is written, then an offset operation if the values
 * differ. All stages share one server transaction, and any error leaves it without a commit.
 */
#include "operations/wizards/WizBackToCAModel.h"

#include "core/ServerTrans.h"
#include "operations/wizards/WizOper.h"
#include "operations/wizards/WizTexts.h"

#include <cmath>

using ravel::Value;
namespace T = WizTexts;

void WizBackToCAModel::Init(qint64 id_Oper) {
    load(id_Oper, true, T::TxtNotReceipt, T::CmtBackToCA);
}

ModelCheck WizBackToCAModel::Validate() {
    // Posting comes first so that the line checks see the edit still open in the grid.
    postLines();
    if (FRepr.Name.trimmed().isEmpty())
        return ModelCheck::fail(T::CapNotAll, T::TxtNoRepr, "edRepr");
    return validateLines();
}

bool WizBackToCAModel::Save(double rate) {
    postLines();
    const Value bsn(headerInt("id_business"));
    const Value curOper(headerInt("Id_CurrencyOper"));
    const Value curBsn(headerInt("Id_CurrencyBsn"));
    const Value repr(headerInt("id_Repr"));
    const Value wh(headerInt("id_Warehouse"));
    const qint64 before = FID_Oper;
    FID_Oper = -1;
    try {
        ServerTransGuard trans;
        WizHeader h;
        h.OperVid = 1;
        h.id_business = bsn;
        h.Correct = true;
        h.Id_CurrencyOper = curOper;
        h.id_Repr = repr;
        h.id_Warehouse = wh;
        h.Id_CurrencyInv = curBsn;
        h.OpComment = T::CmtBackToCA;
        const qint64 back = WizOper::addHeader(h, T::TxtBackError);
        // Ends as the offset operation's id if one is made, otherwise it stays the return's id;
        // this is what FID_Oper receives.
        qint64 last = back;
        for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next()) {
            const double amount = lineValue("BackAmount");
            // The unit price is derived from the entered sum: 30 for 4 units gives 7.5. The sum
            // argument itself is left null.
            WizOper::addLine(back, lineField("id_Goods"), lineField("id_Measure"), amount,
                             lineValue("BackSumm") / amount, Value(), false, T::TxtBackLinesError);
        }
        cdsOperWare.first();
        WizOper::visa(back, T::TxtBackVisaError);

        // The remaining stock of a returned ware is revalued once the return has left the warehouse.
        bool needed = false;
        // Stops at the first ware with stock left, so no empty revaluation headers are created
        // when everything was returned.
        for (cdsOperWare.first(); !cdsOperWare.eof() && !needed; cdsOperWare.next())
            needed = WizOper::costOf(lineField("id_Goods"), wh).amount > 0;
        if (needed) {
            WizHeader r;
            r.OperVid = 1;
            r.id_business = bsn;
            r.Id_CurrencyOper = curBsn;
            r.id_Repr = FRepr.ID;
            r.id_Warehouse = wh;
            r.Id_CurrencyInv = curBsn;
            r.OpComment = T::CmtBackToCAReVal;
            const qint64 out = WizOper::addHeader(r, T::TxtReValError);
            // The same header is reused for the incoming half, with the direction turned and the
            // invoice currency cleared.
            r.OperTypeIn = true;
            r.Id_CurrencyInv = Value();
            const qint64 in = WizOper::addHeader(r, T::TxtReValError);
            double d = 0;
            for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next()) {
                const WizOper::Cost c = WizOper::costOf(lineField("id_Goods"), wh);
                if (c.amount <= 0)
                    continue;
                const double p = lineValue("PriceOper");
                const double b = lineValue("BackAmount");
                // Spreads the price difference of the returned units over the remaining ones. With
                // cost 10, 4 left, 2 returned at 12 and rate 1: 10 - (24 - 20) / 4 = 9.
                const double n = c.price - (p * b * rate - c.price * b) / c.amount;
                // Accumulates the change in stock value; the example above adds (9 - 10) * 4 = -4.
                d -= (c.price - n) * c.amount;
                WizOper::addLine(out, lineField("id_Goods"), lineField("id_Measure"), c.amount,
                                 std::abs(c.price), Value(), true, T::TxtReValOutError);
                WizOper::addLine(in, lineField("id_Goods"), lineField("id_Measure"), c.amount, std::abs(n),
                                 Value(), false, T::TxtReValInError);
            }
            cdsOperWare.first();
            WizOper::visa(out, T::TxtReValVisaError);
            WizOper::visa(in, T::TxtReValVisaError);
            // The sign becomes the direction and the amount is stored positive: -4 gives an
            // incoming offset of 4. A difference of exactly 0 needs no offset.
            if (d != 0) {
                WizHeader off;
                off.OperVid = 4;
                off.id_business = bsn;
                off.OperTypeIn = d < 0;
                off.Id_CurrencyOper = curBsn;
                off.PriceOper = std::abs(d);
                off.id_Repr = FRepr.ID;
                off.OpComment = T::CmtOffset;
                last = WizOper::addHeader(off, T::TxtReValError);
                WizOper::visa(last, T::TxtReValVisaError);
            }
        }
        trans.Commit();
        FID_Oper = last;
    } catch (...) {
        FID_Oper = before;
        cdsOperWare.first();
        throw;
    }
    return true;
}
