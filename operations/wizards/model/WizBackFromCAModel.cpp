/*
 * Books the return of a counterparty's shipment to a warehouse. Init loads the shipment,
 * setWarehouse puts the receiving warehouse into the loaded header row, and Save builds a new
 * operation from both. Save writes header, lines and visa in one transaction and hands back the
 * new operation's id.
 */
#include "operations/wizards/model/WizBackFromCAModel.h"

#include "operations/model/OperTexts.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"

using ravel::Value;
namespace T = WizTexts;

void WizBackFromCAModel::Init(qint64 id_Oper) {
    load(id_Oper, false, T::TxtNotShipment, T::CmtBackFromCA);
}

void WizBackFromCAModel::setWarehouse(const Value& id, const QString& name, int objType) {
    // Only a warehouse can take goods back; the test comes before edit, so a refusal leaves the
    // header row untouched.
    if (objType != 3)
        throw ravel::Error(OperTexts::TxtBadKind);
    cdsOperFin.edit();
    cdsOperFin.fieldByName(QStringLiteral("id_Warehouse"))->setValue(id);
    cdsOperFin.fieldByName(QStringLiteral("SrcName"))->setValue(Value(name));
    cdsOperFin.post();
}

bool WizBackFromCAModel::Save() {
    return saveInTransaction([this] {
        WizHeader h = backHeader(true, T::CmtBackFromCA);
        h.Id_CurrencyOper = Value(headerInt("Id_CurrencyBsn"));
        // The shipment's own operation currency is preferred, and its system currency steps in
        // only when that field is Null.
        h.Id_CurrencySys = Value(header("Id_CurrencyOper").isNull() ? headerInt("Id_CurrencySys")
                                                                    : headerInt("Id_CurrencyOper"));
        const qint64 back = m_oper.addHeader(h, T::TxtBackError);
        forEachLine([&] {
            // The cost is asked for the receiving warehouse. If it is 0, PriceInv is used: a cost
            // of 0 with a PriceInv of 120 gives a line at 120, while a cost of 95 is kept.
            const WizOper::Cost c = m_oper.costOf(lineField("id_Goods"), h.id_Warehouse);
            // A ware never held there comes back at its own cost in the shipment.
            const double price = c.price != 0 ? c.price : lineValue("PriceInv");
            m_oper.addLine(back, lineField("id_Goods"), lineField("id_Measure"), lineValue("BackAmount"),
                           price, lineField("BackSumm"), false, T::TxtBackLinesError);
        });
        m_oper.visa(back, T::TxtBackVisaError);
        return back;
    });
}
