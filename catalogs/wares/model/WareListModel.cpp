/*
 * Runs the ware list of a category and the stock list of its current ware. setScope stores the
 * filters, loadWares reads the wares, and loadStock then reads the stock of the row the cursor is
 * on, so it has to be called again after that row changes. The can and has queries judge the
 * current rows without asking the server. Deleting takes two steps, checkDelete for remaining
 * stock and deleteWare for the deletion, and the caller must keep that order because deleteWare
 * does not check stock itself.
 */
#include "catalogs/wares/model/WareListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>
#include <cmath>

using ravel::Value;
namespace names = ravel::names;

namespace {

// Stock within half a hundredth of zero is rounding, not goods.
constexpr double StockTolerance = 0.005;

} // namespace

// Sets up the calculated fields and their handlers before the providers, so they are in place when
// a list is first opened. The handler captures this, so the model must outlive its data set's use.
WareListModel::WareListModel(DataModule& session) : m_session(session) {
    cdsGoods.addField(QStringLiteral("BC"), ravel::FieldType::String, 20, ravel::FieldKind::InternalCalc);
    cdsGoods.onCalcFields = [](ravel::ClientDataSet& ds) {
        const QString code = ds.fieldByName(QStringLiteral("BarCode"))->asString();
        // Without a bar code BC is left unset instead of holding an empty text.
        if (!code.isEmpty())
            ds.fieldByName(QStringLiteral("BC"))->setValue(Value(code));
    };
    cdsPriceList_G.addField(QStringLiteral("Flag"), ravel::FieldType::Integer, 0,
                            ravel::FieldKind::InternalCalc);
    for (const char* f : {"DeltaRez", "Delta"})
        cdsPriceList_G.addField(QLatin1String(f), ravel::FieldType::Float, 0, ravel::FieldKind::InternalCalc)
            ->setDisplayFormat(QStringLiteral("0.00"));
    // Flag must already exist as a field here. It is 0 for the warehouse of interest and 1 for the
    // others, so that warehouse sorts to the top.
    cdsPriceList_G.addIndex(QStringLiteral("ixFLAG"), QStringLiteral("Flag"), QString(),
                            QStringLiteral("Flag"));
    cdsPriceList_G.setIndexName(QStringLiteral("ixFLAG"));
    cdsPriceList_G.onCalcFields = [this](ravel::ClientDataSet& ds) { stockCalcFields(ds); };
    cdsGoods.setProvider(m_session.rsCA, names::provider::dsGoods);
    cdsPriceList_G.setProvider(m_session.rsCA, names::provider::dsPriceList_G);
}

// Stores the values only: the disabled filter applies from the next loadWares, the warehouse from
// the next calculation of the stock rows.
void WareListModel::setScope(const Value& business, const Value& disabled, const Value& warehouse) {
    m_business = business;
    m_disabled = disabled;
    m_warehouse = warehouse;
}

Value WareListModel::category() const {
    return m_category.isNull() ? Value(-1) : m_category;
}

Value WareListModel::wareId() const {
    if (!hasWares())
        return Value();
    return cdsGoods.fieldByName(QStringLiteral("id_Goods"))->value();
}

QString WareListModel::wareName() const {
    if (!hasWares())
        return {};
    return cdsGoods.fieldByName(QStringLiteral("Name"))->asString();
}

bool WareListModel::hasWares() const {
    return cdsGoods.active() && !cdsGoods.isEmpty();
}

// A locate of -1 means stay on the current ware, Null means do not position, and another id is
// looked for. With ware 57 current, -1 leads back to 57 and 80 leads to 80.
void WareListModel::loadWares(const Value& locate, const Value& category, const Value& business) {
    // Read before the close, after which wareId would return Null.
    const Value before = wareId();
    m_category = category;
    cdsGoods.close();
    cdsGoods.setParam(QStringLiteral("@Disabled"), m_disabled);
    cdsGoods.setParam(QStringLiteral("@id_business"), business);
    cdsGoods.setParam(QStringLiteral("@id_Ctg_Goods"), category);
    cdsGoods.open();
    const Value target = !locate.isNull() && locate.toInt() == -1 ? before : locate;
    if (!target.isNull())
        cdsGoods.locate(QStringLiteral("id_Goods"), target);
}

Value WareListModel::categoryOf(const Value& ware) {
    QVector<Value> args{ware};
    return m_session.rsCA->call(names::method::UN_Sel_PL_GoodsCtg, args);
}

bool WareListModel::locate(const Value& ware) {
    return cdsGoods.active() && cdsGoods.locate(QStringLiteral("id_Goods"), ware);
}

// Matches any part of the name regardless of case: " чай " becomes "ЧАЙ" and finds "Зелёный чай".
// An empty text shows the whole list again, and on a closed list the filter is prepared but not
// switched on.
void WareListModel::setNameFilter(const QString& text) {
    ravel::ControlsDisabler disabler(cdsGoods);
    cdsGoods.setFiltered(false);
    const QString upper = text.trimmed().toUpper();
    // The text is captured by value because the filter runs for records long after this method has
    // returned.
    cdsGoods.onFilterRecord = [upper](ravel::ClientDataSet& ds) {
        return ds.fieldByName(QStringLiteral("Name"))->asString().toUpper().contains(upper);
    };
    if (!upper.isEmpty() && cdsGoods.active())
        cdsGoods.setFiltered(true);
}

// The server's answer wins unless it is -1, and codes of up to eight characters are not taken
// apart. "0012-00057" gives the tail "00057" and ware 57; without a hyphen "1234567890" gives its
// last five digits, 67890.
qint64 WareListModel::wareIdOfCode(const QString& code, qint64 serverAnswer) {
    if (serverAnswer != -1 || code.size() <= 8)
        return serverAnswer;
    // Generated codes end in "-" and the ware id: five digits at least, more above 99999.
    const int hyphen = int(code.lastIndexOf(QLatin1Char('-')));
    const QString tail = hyphen >= 0 ? code.mid(hyphen + 1) : code.right(5);
    bool ok = false;
    const qint64 id = tail.toLongLong(&ok);
    // toLongLong also accepts a leading plus or blank, so the first character must be a digit; a
    // tail such as "+1234" gives -1.
    return ok && !tail.isEmpty() && tail.at(0).isDigit() ? id : -1;
}

qint64 WareListModel::wareOfCode(const QString& code) {
    QVector<Value> args{Value(code)};
    return wareIdOfCode(code, m_session.rsCA->call(names::method::CheckGoods, args).toInt());
}

// With no current ware the parameter becomes -1 instead of Null, and the list is still opened.
void WareListModel::loadStock() {
    cdsPriceList_G.close();
    const Value ware = wareId();
    cdsPriceList_G.setParam(QStringLiteral("@id_Goods"), ware.isNull() ? Value(-1) : ware);
    cdsPriceList_G.open();
}

// Runs for each stock row. With a total of 10, 4 reserved and 1 sent, DeltaRez is 3 and Delta is
// 7. When more was sent than reserved, DeltaRez stays Null instead of turning negative.
void WareListModel::stockCalcFields(ravel::ClientDataSet& ds) {
    const Value wh = ds.fieldByName(QStringLiteral("ID_Warehouse"))->value();
    const bool ofInterest = !m_warehouse.isNull() && !wh.isNull() && wh.toInt() == m_warehouse.toInt();
    ds.fieldByName(QStringLiteral("Flag"))->setValue(Value(ofInterest ? 0 : 1));
    const double rez = ds.fieldByName(QStringLiteral("TotalAmountRez"))->asFloat();
    const double send = ds.fieldByName(QStringLiteral("TotalAmountSend"))->asFloat();
    Value deltaRez;
    if (rez >= send)
        deltaRez = Value(rez - send);
    ds.fieldByName(QStringLiteral("DeltaRez"))->setValue(deltaRez);
    ds.fieldByName(QStringLiteral("Delta"))
        ->setValue(Value(ds.fieldByName(QStringLiteral("TotalAmount"))->asFloat() - deltaRez.toDouble()));
}

// A ware needs a real category, so Null, the -1 that stands for none and other ids below 1 are
// ruled out.
bool WareListModel::canCreate() const {
    return !m_category.isNull() && m_category.toInt() > 0;
}

// A ware that is already disabled is not offered for deletion.
bool WareListModel::canDelete() const {
    return hasWares() && !cdsGoods.fieldByName(QStringLiteral("Disabled"))->asBoolean();
}

bool WareListModel::hasStock() const {
    return cdsPriceList_G.active() && !cdsPriceList_G.isEmpty();
}

// Looks at the current stock row only, not at the sum over the warehouses.
bool WareListModel::stockHasReserve() const {
    return hasStock() && cdsPriceList_G.fieldByName(QStringLiteral("TotalAmountRez"))->asFloat() > 0;
}

Value WareListModel::stockWarehouse() const {
    return hasStock() ? cdsPriceList_G.fieldByName(QStringLiteral("ID_Warehouse"))->value() : Value();
}

QString WareListModel::countText() const {
    return QStringLiteral("Всего товаров: ") +
           QString::number(cdsGoods.active() ? cdsGoods.recordCount() : 0);
}

// Without a current ware there is nothing to object to, so the check passes; deleteWare then
// returns false.
ModelCheck WareListModel::checkDelete() {
    const Value id = wareId();
    if (id.isNull())
        return ModelCheck::ok();
    // Asked of the server for every place: a Null warehouse through the data module would ask nothing.
    QVector<Value> args{id, Value(), Value(), Value(), Value(0.0)};
    // The stock comes back in args[4], while the result only tells whether the query worked, -1
    // being a failure. A stock of 0.004 passes as rounding, but 0.01 and -0.01 both block the
    // deletion.
    const qint64 result = m_session.rsCA->call(names::method::PL_GetDefPriceGoods, args).toInt();
    if (result == -1)
        return ModelCheck::fail(CapCannotDelete, TxtStockQueryFailed);
    if (std::abs(args[4].toDouble()) > StockTolerance)
        return ModelCheck::fail(CapCannotDelete, TxtStockNotZero);
    return ModelCheck::ok();
}

// The id is taken before the list is reopened, as the cursor may move then. After a refusal the
// list stays as it was.
bool WareListModel::deleteWare() {
    const Value id = wareId();
    if (id.isNull())
        return false;
    QVector<Value> args{id};
    if (m_session.rsCA->call(names::method::PL_GoodsDel, args).toInt() != 1)
        return false;
    reopenKeepRecord(id);
    return true;
}

// Reads the list again with the parameters of the last loadWares. If the ware is still listed the
// cursor returns to it; otherwise the old row number is used, limited to the new count: row 5 of 5
// becomes row 4 when four are left.
void WareListModel::reopenKeepRecord(const Value& id) {
    const int recNo = cdsGoods.active() ? cdsGoods.recNo() : -1;
    cdsGoods.close();
    cdsGoods.open();
    if (cdsGoods.locate(QStringLiteral("id_Goods"), id))
        return;
    if (recNo > 0 && !cdsGoods.isEmpty())
        cdsGoods.setRecNo(std::min(recNo, cdsGoods.recordCount()));
}
