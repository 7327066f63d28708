/*
 * Loads the reservation lines through a named provider and derives two columns from the fields of
 * each row. The constructor sets up the calculated fields once; a load closes the dataset, passes
 * the filter as parameters and opens it, and a refresh reopens it with those parameters and looks
 * for the same reservation again. The static helpers only turn menu and box states into values and
 * touch no dataset.
 */
#include "archive/model/RepRezModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/DataSetOpening.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

constexpr int RepresentativeMask = 128;
constexpr int CounterpartyMask = 32;

} // namespace

RepRezModel::RepRezModel(DataModule& dm) : m_dm(dm) {
    cdsGoodsRez.addField(QStringLiteral("Sended"), FieldType::Float, 0, FieldKind::Calculated);
    cdsGoodsRez.addField(QStringLiteral("Done"), FieldType::Boolean, 0, FieldKind::Calculated);
    // With an AmountOper of 10 and a WareDept of 4, Sended becomes 6. Done follows the HasDept
    // flag alone and is not worked out from WareDept.
    cdsGoodsRez.onCalcFields = [](ClientDataSet& ds) {
        const Value amount = ds.fieldByName(QStringLiteral("AmountOper"))->value();
        const Value left = ds.fieldByName(QStringLiteral("WareDept"))->value();
        ds.fieldByName(QStringLiteral("Sended"))->setValue(Value(amount.toDouble() - left.toDouble()));
        const bool owed = ds.fieldByName(QStringLiteral("HasDept"))->value().toBool();
        ds.fieldByName(QStringLiteral("Done"))->setValue(Value(!owed));
    };
}

void RepRezModel::LoadReserves(const TParamz201& f) {
    cdsGoodsRez.close();
    if (!cdsGoodsRez.provider())
        cdsGoodsRez.setProvider(m_dm.rsCA, QString(names::provider::dsGoodsRez));
    // A null date stays null here instead of being converted to a date-time.
    const auto day = [](const Value& v) { return v.isNull() ? Value() : Value(v.toDateTime()); };
    reopenWith(cdsGoodsRez, {{QStringLiteral("@id_business"), f.id_business},
                             {QStringLiteral("@DateFrom"), day(f.DateFrom)},
                             {QStringLiteral("@DateTo"), day(f.DateTo)},
                             {QStringLiteral("@id_ContrAgent"), f.id_ContrAgent},
                             {QStringLiteral("@id_Goods"), f.id_Goods},
                             {QStringLiteral("@id_Repr"), f.id_Repr},
                             {QStringLiteral("@id_Warehouse"), f.id_Warehouse},
                             {QStringLiteral("@id_Manufact"), f.id_Manufact},
                             {QStringLiteral("@HasDept"), f.HasDept},
                             {QStringLiteral("@id_user"), m_dm.id_User}});
}

void RepRezModel::refresh() {
    // Read before the close, because currentOper gives -1 for a closed dataset and the row could
    // then not be found again.
    const qint64 id = currentOper();
    cdsGoodsRez.close();
    cdsGoodsRez.open();
    if (id > 0)
        cdsGoodsRez.locate(QStringLiteral("id_Oper"), Value(id));
}

qint64 RepRezModel::currentOper() const {
    if (!cdsGoodsRez.active() || cdsGoodsRez.isEmpty())
        return -1;
    return cdsGoodsRez.fieldByName(QStringLiteral("id_Oper"))->value().toInt();
}

QString RepRezModel::wareName(qint64 ware) const {
    // A dataset of its own keeps the current row and the parameters of cdsGoodsRez untouched.
    ClientDataSet goods;
    goods.setProvider(m_dm.rsCA, QString(names::provider::dsGoodsProp));
    goods.setParam(QStringLiteral("@id_Goods"), Value(ware));
    goods.open();
    return goods.isEmpty() ? QString() : goods.fieldByName(QStringLiteral("Name"))->value().toString();
}

Value RepRezModel::hasDept(bool fullyShippedChecked, bool notShippedChecked) {
    if (fullyShippedChecked && notShippedChecked)
        return Value();
    // With only the fully shipped item checked, or with neither, this is False.
    return Value(notShippedChecked);
}

RepRezModel::RecipientPick RepRezModel::recipientPick(int kindIndex, const Value& repr,
                                                      const Value& counterparty) {
    // Any index other than 0, a negative one included, falls to the counterparty.
    return kindIndex == 0 ? RecipientPick{RepresentativeMask, repr}
                          : RecipientPick{CounterpartyMask, counterparty};
}
