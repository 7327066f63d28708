/*
 * Creates a return from a customer out of a loaded shipment and records it on the server. Init
 * loads the shipment, setWarehouse may redirect the goods, and Save writes a header, one line per
 * ware and the visa through WizOper inside one server transaction. FID_Oper gets the new id only
 * after the commit.
 */
#include "operations/wizards/WizBackFromCAModel.h"

#include "core/ServerTrans.h"
#include "operations/wizards/WizOper.h"
#include "operations/wizards/WizTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"

using ravel::Value;
namespace T = WizTexts;

void WizBackFromCAModel::Init(qint64 id_Oper) {
    load(id_Oper, false, T::TxtNotShipment, T::CmtBackFromCA);
}

void WizBackFromCAModel::setWarehouse(const Value& id, const QString& name, int objType) {
    // Object types other than 3 are refused before the header is put into edit mode, so a wrong
    // choice changes nothing.
    if (objType != 3)
        throw ravel::Error(T::TxtWrongKind);
    cdsOperFin.edit();
    cdsOperFin.fieldByName(QStringLiteral("id_Warehouse"))->setValue(id);
    cdsOperFin.fieldByName(QStringLiteral("SrcName"))->setValue(Value(name));
    cdsOperFin.post();
}

bool WizBackFromCAModel::Save() {
    // Posts a pending line edit first, so that the loop below reads what the user last typed.
    postLines();
    const Value bsn(headerInt("id_business"));
    // The shipment's own currency is used when it has one, otherwise Id_CurrencySys. It goes into
    // the new header's Id_CurrencySys, while Id_CurrencyBsn becomes its Id_CurrencyOper.
    const Value curX(header("Id_CurrencyOper").isNull() ? headerInt("Id_CurrencySys")
                                                        : headerInt("Id_CurrencyOper"));
    const Value curBsn(headerInt("Id_CurrencyBsn"));
    const Value wh(headerInt("id_Warehouse"));
    const qint64 before = FID_Oper;
    FID_Oper = -1;
    try {
        ServerTransGuard trans;
        WizHeader h;
        h.OperVid = 1;
        h.id_business = bsn;
        h.Correct = true;
        h.OperTypeIn = true;
        h.Id_CurrencyOper = curBsn;
        h.Id_CurrencySys = curX;
        h.id_Repr = Value(headerInt("id_Repr"));
        h.id_Warehouse = wh;
        h.OpComment = T::CmtBackFromCA;
        const qint64 back = WizOper::addHeader(h, T::TxtBackError);
        for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next()) {
            // A current price of 12 is used as it is; a price of 0, which costOf also gives for a
            // null one, falls back to PriceInv.
            const WizOper::Cost c = WizOper::costOf(lineField("id_Goods"), wh);
            // A ware never held there comes back at its own cost in the shipment.
            const double price = c.price != 0 ? c.price : lineValue("PriceInv");
            WizOper::addLine(back, lineField("id_Goods"), lineField("id_Measure"), lineValue("BackAmount"),
                             price, lineField("BackSumm"), false, T::TxtBackLinesError);
        }
        cdsOperWare.first();
        WizOper::visa(back, T::TxtBackVisaError);
        trans.Commit();
        FID_Oper = back;
    } catch (...) {
        // Restores the previous id and the first line, then lets the caller see the original
        // error.
        FID_Oper = before;
        cdsOperWare.first();
        throw;
    }
    return true;
}
