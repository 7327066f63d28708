/*
 * Revalues the stock of chosen wares in one warehouse by writing it off at the current average
 * price and receiving it again at a new one, with an offset for the difference. AddWare fills a
 * line with the ware's measure, stock and average price; the new price is kept in m_newPrice by
 * id_Goods, and the calculated fields take it from there. The warehouse has to be set before wares
 * are added, since their costs are read for it. Validate should pass before Save, which writes
 * everything in one transaction.
 */
#include "operations/wizards/model/WizReValModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/WizFields.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

namespace names = ravel::names;
using namespace ravel;
namespace T = WizTexts;

namespace {

Value fieldValue(const ClientDataSet& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name))->value();
}

} // namespace

WizReValModel::WizReValModel(DataModule& session) : m_session(session), m_oper(session) {
    cdsOperWare.setProvider(session.rsCA, names::provider::dsOperWare);
    cdsOperWare.addField(QStringLiteral("SSPrice"), FieldType::Float, 0, FieldKind::InternalCalc);
    cdsOperWare.addField(QStringLiteral("SummOper2"), FieldType::Float, 0, FieldKind::Calculated);
    cdsOperWare.addField(QStringLiteral("Numb"), FieldType::Integer, 0, FieldKind::Calculated);
    cdsOperWare.addField(QStringLiteral("SSSumm"), FieldType::Float, 0, FieldKind::Calculated);
    cdsOperWare.addField(QStringLiteral("Delta"), FieldType::Float, 0, FieldKind::Calculated);
    // A new price typed in the grid is the line's new price.
    cdsOperWare.fieldByName(QStringLiteral("SSPrice"))->onChange = [this](Field& f) {
        const Value goods = fieldValue(cdsOperWare, "id_Goods");
        // A line just appended has no ware yet, so there is no key to store a price under.
        if (!goods.isNull())
            m_newPrice.insert(goods.toInt(), f.value().toDouble());
    };
    cdsOperWare.onCalcFields = [this](ClientDataSet& d) {
        const double amount = fieldValue(d, "AmountOper").toDouble();
        const Value price = fieldValue(d, "PriceOper");
        const qint64 goods = fieldValue(d, "id_Goods").toInt();
        // Without an entry in the map the new price equals the old one, which gives a Delta of 0.
        const Value newPrice = m_newPrice.contains(goods) ? Value(m_newPrice.value(goods)) : price;
        setField(d, "SSPrice", newPrice);
        // Without stock there is nothing to revalue, so the sums are left empty instead of showing
        // 0.
        if (amount == 0) {
            for (const char* f : {"SummOper2", "SSSumm", "Delta"})
                setField(d, f, Value());
            return;
        }
        const double old = amount * price.toDouble();
        const double now = amount * newPrice.toDouble();
        setField(d, "SummOper2", Value(old));
        setField(d, "SSSumm", Value(now));
        // For 10 units going from 50 to 45 the old sum is 500, the new one 450 and Delta -50.
        setField(d, "Delta", Value(now - old));
    };
}

// The business and the name are filled only when both lookups succeed. Otherwise FWH keeps just
// the id, and Validate stops on the empty name.
void WizReValModel::Init(const Value& warehouse, qint64 ware) {
    FWH = TSelectedObj();
    FWH.ID = warehouse;
    if (!warehouse.isNull()) {
        QVector<Value> args{warehouse, Value(), Value()};
        if (m_session.rsCA->call(names::method::UNSel_WHBsn, args).toInt() == 1) {
            const Value name = m_session.rsCA->call(names::method::GetWHName, {warehouse});
            if (!name.isNull()) {
                FWH.id_Bsn = args[1];
                m_session.GetBsnName(FWH.id_Bsn, FWH.BsnName);
                FWH.Name = name.toString();
            }
        }
    }
    cdsOperWare.close();
    // addHeader accepts only positive ids, so -1 stands for no operation made here; the lines come
    // from AddWare.
    cdsOperWare.setParam(QStringLiteral("@id_Oper"), Value(-1));
    cdsOperWare.open();
    if (ware > 0) {
        QVector<Value> args{Value(ware), Value(), Value()};
        // A failed name lookup does not stop the ware from being added; its line just has an empty
        // name.
        const QString name = m_session.rsCA->call(names::method::PL_WareNameGet, args).toInt() == 1
                                 ? args[1].toString()
                                 : QString();
        AddWare(Value(ware), name);
    }
}

void WizReValModel::setWarehouse(const TSelectedObj& wh) {
    // Has to be compared before FWH is overwritten.
    const bool otherBusiness = wh.id_Bsn.toInt() != FWH.id_Bsn.toInt();
    FWH = wh;
    if (cdsOperWare.active()) {
        // An unfinished edit is dropped before the dataset is emptied. The lines cannot be kept,
        // as their stock and prices belong to the former warehouse.
        if (editing(cdsOperWare))
            cdsOperWare.cancel();
        cdsOperWare.emptyDataSet();
    }
    m_newPrice.clear();
    // The representative survives a change of warehouse within the same business.
    if (otherBusiness)
        FRepr = TSelectedObj();
}

void WizReValModel::setRepr(const TSelectedObj& repr) {
    FRepr = repr;
}

ModelCheck WizReValModel::warehouseGuard() const {
    return hasWarehouse() ? ModelCheck::ok() : ModelCheck::fail(OperTexts::CapNoOwn, T::TxtNoWH, "edWH");
}

bool WizReValModel::locateWare(const Value& goods) {
    return cdsOperWare.locate(QStringLiteral("id_Goods"), goods);
}

// Relies on one line per ware: m_newPrice is keyed by id_Goods, so two lines of the same ware
// would share a new price. locateWare tells whether a ware is already listed. If a server call or
// the post fails, the half-filled line is cancelled and the error goes on to the caller.
void WizReValModel::AddWare(const Value& goods, const QString& name) {
    cdsOperWare.append();
    try {
        setField(cdsOperWare, "WareName", Value(name));
        setField(cdsOperWare, "id_Goods", goods);
        QVector<Value> args{goods, Value(), Value()};
        if (m_session.rsCA->call(names::method::PL_WareMeasureGet, args).toInt() == 1) {
            setField(cdsOperWare, "id_Measure", args[1]);
            setField(cdsOperWare, "MeasureName", args[2]);
            // The line is in the ware's own measure, the one costOf counts in, hence a coefficient
            // of 1.
            setField(cdsOperWare, "RealKoef", Value(1.0));
        }
        FillCost();
        cdsOperWare.post();
    } catch (...) {
        cdsOperWare.cancel();
        throw;
    }
}

void WizReValModel::FillCost() {
    const Value goods = fieldValue(cdsOperWare, "id_Goods");
    if (goods.isNull())
        return;
    const WizOper::Cost c = m_oper.costOf(goods, FWH.ID);
    setField(cdsOperWare, "AmountOper", Value(c.amount));
    setField(cdsOperWare, "PriceOper", Value(c.price));
    // The new price starts at the average, so a line nobody has touched is caught by Validate as
    // unchanged.
    m_newPrice.insert(goods.toInt(), c.price);
}

// Turns a typed sum into a price: 450 for 10 units becomes 45. Without stock no price can be
// derived, and the answer is false with nothing changed.
bool WizReValModel::setNewSum(double sum) {
    const double amount = fieldValue(cdsOperWare, "AmountOper").toDouble();
    if (amount == 0)
        return false;
    setNewPrice(sum / amount);
    return true;
}

void WizReValModel::setNewPrice(double price) {
    // Stored before the post, because the recalculation reads the price from the map.
    m_newPrice.insert(fieldValue(cdsOperWare, "id_Goods").toInt(), price);
    // A data field touched so that the line's calculated fields follow.
    if (!editing(cdsOperWare))
        cdsOperWare.edit();
    setField(cdsOperWare, "AmountOper", fieldValue(cdsOperWare, "AmountOper"));
    cdsOperWare.post();
}

void WizReValModel::deleteCurrent() {
    if (cdsOperWare.active() && !cdsOperWare.isEmpty())
        cdsOperWare.deleteRecord();
}

double WizReValModel::lineValue(const char* field) const {
    return fieldValue(cdsOperWare, field).toDouble();
}

// Checks the warehouse, the representative and the list before the single lines. A failing line
// stays current so that the window can show it; the cursor returns to the first line only on
// success.
ModelCheck WizReValModel::Validate() {
    if (editing(cdsOperWare))
        cdsOperWare.post();
    if (FWH.Name.trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, T::TxtNoWH, "edWH");
    if (FRepr.Name.trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, OperTexts::TxtNoRepr, "edRepr");
    if (cdsOperWare.isEmpty())
        return ModelCheck::fail(T::CapDataError, T::TxtEmptyList);
    for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next()) {
        if (lineValue("AmountOper") <= 0)
            return ModelCheck::fail(T::CapDataError, T::TxtStockNotPositive);
        // A new price of 0 is allowed; it writes the stock down to nothing.
        if (lineValue("SSPrice") < 0)
            return ModelCheck::fail(T::CapDataError, T::TxtNewPriceNegative, "Delta");
        // An unchanged line has to be deleted or repriced, as it would be written off and received
        // at the same price.
        if (lineValue("SSPrice") == lineValue("PriceOper"))
            return ModelCheck::fail(T::CapDataError, T::TxtPriceUnchanged, "SSPrice");
    }
    cdsOperWare.first();
    return ModelCheck::ok();
}

// New sums minus old ones, the opposite sign of d in Save: a drop from 500 to 450 is -50 here and
// 50 there.
double WizReValModel::totalDelta() const {
    double d = 0;
    for (int i = 0; i < cdsOperWare.recordCount(); ++i)
        d += cdsOperWare.valueAt(i, cdsOperWare.fieldIndex(QStringLiteral("SSSumm"))).toDouble() -
             cdsOperWare.valueAt(i, cdsOperWare.fieldIndex(QStringLiteral("SummOper2"))).toDouble();
    return d;
}

bool WizReValModel::Save() {
    if (editing(cdsOperWare))
        cdsOperWare.post();
    const Value cur = m_session.rsCA->call(names::method::GetBsnCur, {FWH.id_Bsn});
    // The difference is counted afresh by every run: a failed run leaves nothing behind, not even its sums.
    double d = 0;
    // An exception before Commit leaves the guard to undo the run. The result ids are assigned
    // only after Commit, so they keep their former values on failure.
    ServerTransGuard trans(m_session.rsCA);
    WizHeader h;
    h.OperVid = ravel::operkind::Ware;
    h.id_business = FWH.id_Bsn;
    h.Id_CurrencyOper = cur;
    h.id_Repr = FRepr.ID;
    h.id_Warehouse = FWH.ID;
    h.Id_CurrencyInv = cur;
    h.OpComment = T::CmtReVal;
    const qint64 out = m_oper.addHeader(h, T::TxtReValError);
    // The header is reused for the receipt, with the direction turned and no Id_CurrencyInv; the
    // rest must stay the same for both operations.
    h.OperTypeIn = true;
    h.Id_CurrencyInv = Value();
    const qint64 in = m_oper.addHeader(h, T::TxtReValError);
    for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next()) {
        d += lineValue("SummOper2") - lineValue("SSSumm");
        const Value goods = fieldValue(cdsOperWare, "id_Goods");
        const Value measure = fieldValue(cdsOperWare, "id_Measure");
        const double amount = lineValue("AmountOper");
        m_oper.addLine(out, goods, measure, amount, std::abs(lineValue("PriceOper")), Value(), true,
                       T::TxtReValOutError);
        m_oper.addLine(in, goods, measure, amount, std::abs(lineValue("SSPrice")), Value(), false,
                       T::TxtReValInError);
    }
    cdsOperWare.first();
    // The write-off comes first, so the stock leaves at the old price before it returns at the new
    // one.
    m_oper.visa(out, T::TxtReValVisaError);
    m_oper.visa(in, T::TxtReValVisaError);
    // Lines that pass Validate one by one can still cancel out, such as +50 and -50. The throw
    // then undoes the operations already visaed above.
    if (d == 0)
        throw Error(T::TxtReValZero);
    WizHeader off;
    off.OperVid = ravel::operkind::Offset;
    off.id_business = FWH.id_Bsn;
    // A fall in stock value gives a positive d and an incoming offset, a rise an outgoing one.
    off.OperTypeIn = d > 0;
    off.Id_CurrencyOper = cur;
    off.PriceOper = std::abs(d);
    off.id_Repr = FRepr.ID;
    off.OpComment = T::CmtOffset;
    const qint64 offset = m_oper.addHeader(off, T::TxtReValError);
    m_oper.visa(offset, T::TxtReValVisaError);
    trans.Commit();
    // The opener is told of the offset, the last operation of the run.
    FID_Oper = offset;
    FOutOper = out;
    FInOper = in;
    return true;
}

// Meaningful only after a successful Save, which sets all three ids.
QString WizReValModel::doneText() const {
    return T::TxtReValDone.arg(FOutOper).arg(FInOper).arg(FID_Oper);
}
