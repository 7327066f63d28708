/*
 * Moves the full stock of a set of wares out of one warehouse with a single operation. The setters
 * collect source, destination and wares, and Validate must pass before Generate, which does not
 * repeat its checks. Generate settles the list of wares through wareIds, reads their stock and
 * price with stocksAt, keeps those with something to move, and then writes the header, the lines
 * and the visa in that order. The lines need the header's id, and the stock lookup, header, lines
 * and visa share one transaction.
 */
#include "operations/wizards/model/ReplaceWareModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QHash>
#include <QStringList>

namespace MT = MoneyWizTexts;
namespace names = ravel::names;
using ravel::Value;

namespace {

// One ware at the source warehouse: the amount goes whole into the transfer line, the price is the
// one the line is written at.
struct Stock {
    double amount = 0;
    double price = 0;
};

// The stock and average price of every ware at the warehouse in one request; a ware the server does not
// answer for (another business's, or one the user may not use) fails the lookup.
QHash<qint64, Stock> stocksAt(ravel::ServerConnection* connection, const QVector<qint64>& wares,
                              const Value& warehouse) {
    // The ids travel as one comma-separated text, for example "12,15,40", which spares a request
    // per ware.
    QStringList ids;
    ids.reserve(wares.size());
    for (qint64 w : wares)
        ids << QString::number(w);
    ravel::ClientDataSet ds;
    ds.setProvider(connection, names::provider::dsWareDefPrices);
    ds.setParam(QStringLiteral("@id_Warehouse"), warehouse);
    ds.setParam(QStringLiteral("@id_GoodsList"), Value(ids.join(QLatin1Char(','))));
    ds.open();
    const ravel::Field* id = ds.fieldByName(QStringLiteral("id_Goods"));
    const ravel::Field* price = ds.fieldByName(QStringLiteral("Price"));
    const ravel::Field* amount = ds.fieldByName(QStringLiteral("Amount"));
    // Keyed by ware, so the order of the server's rows does not matter. A missing price becomes 0
    // and the ware is still moved.
    QHash<qint64, Stock> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.insert(id->value().toInt(),
                   {amount->value().toDouble(), price->value().isNull() ? 0.0 : price->value().toDouble()});
    // An answered amount of 0 passes, as the ware is known and merely out of stock; a ware without
    // a row stops the run instead of being left out silently.
    for (qint64 w : wares)
        if (!out.contains(w))
            throw ravel::Error(MT::TxtStockFailed);
    return out;
}

} // namespace

ReplaceWareModel::ReplaceWareModel(DataModule& session) : m_session(session), m_oper(session) {
    cdsCtg_GetGoods.setProvider(session.rsCA, names::provider::dsCtg_GetGoods);
    cdsGoods.setProvider(session.rsCA, names::provider::dsGoods);
}

bool ReplaceWareModel::setBusiness(const Value& business) {
    // The former business is Null at first, so it is tested before the ids are compared; otherwise
    // a first business could be taken for an unchanged one.
    if (business.isNull() || (!m_business.isNull() && business.toInt() == m_business.toInt()))
        return false;
    m_business = business;
    // Ids and names are cleared together, since Validate looks at the names and Generate at the
    // ids.
    m_srcWH = m_dstWH = m_dstRepr = m_dstManufact = Value();
    m_srcName.clear();
    m_dstName.clear();
    chosen.clear();
    return true;
}

void ReplaceWareModel::setSource(const TSelectedObj& obj) {
    // Checked before anything is assigned, so a refused object leaves the former source in place.
    if (obj.ObjType != objkind::Warehouse)
        throw ravel::Error(OperTexts::TxtBadKind);
    m_srcWH = obj.ID;
    m_srcName = obj.Name;
}

void ReplaceWareModel::setDestination(const TSelectedObj& obj) {
    if (obj.ObjType != objkind::Warehouse && obj.ObjType != objkind::Representative &&
        obj.ObjType != objkind::Manufacture)
        throw ravel::Error(OperTexts::TxtBadKind);
    // All three are cleared before one is set, so a representative chosen after a warehouse does
    // not leave the warehouse behind. At most one destination is filled at a time.
    m_dstWH = m_dstRepr = m_dstManufact = Value();
    (obj.ObjType == objkind::Warehouse        ? m_dstWH
     : obj.ObjType == objkind::Representative ? m_dstRepr
                                              : m_dstManufact) = obj.ID;
    m_dstName = obj.Name;
}

// Adds to the wares already chosen instead of replacing them, so several categories can be
// gathered one after another.
void ReplaceWareModel::AddCategory(qint64 category) {
    cdsCtg_GetGoods.close();
    cdsCtg_GetGoods.setParam(QStringLiteral("@ID"), Value(category));
    cdsCtg_GetGoods.open();
    const int id = cdsCtg_GetGoods.fieldIndex(QStringLiteral("Id"));
    const int name = cdsCtg_GetGoods.fieldIndex(QStringLiteral("Name"));
    for (int row = 0; row < cdsCtg_GetGoods.visibleRowCount(); ++row)
        chosen.add(cdsCtg_GetGoods.valueAt(row, id).toInt(), cdsCtg_GetGoods.valueAt(row, name).toString());
    cdsCtg_GetGoods.close();
}

ModelCheck ReplaceWareModel::Validate() const {
    if (m_srcName.trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, MT::TxtNoSource, QStringLiteral("source"));
    if (m_dstName.trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, MT::TxtNoTarget, QStringLiteral("destination"));
    // Ids are compared only when the destination is a warehouse; with a representative or a
    // manufacture m_dstWH is Null and there is nothing to compare.
    if (!m_dstWH.isNull() && m_srcWH.toInt() == m_dstWH.toInt())
        return ModelCheck::fail(MT::CapError, MT::TxtSameWarehouse, QStringLiteral("destination"));
    // In the mode for all wares the chosen list is not used, so it may be empty.
    if (m_mode == ChosenWares && chosen.isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, OperTexts::TxtNoWares, QStringLiteral("chosen"));
    return ModelCheck::ok();
}

QString ReplaceWareModel::confirmText(const QString& businessName) const {
    if (m_mode == AllWares)
        return MT::AskAllWares + businessName + QLatin1Char('?');
    // The head is shared with the account wizard; with 5 wares the text reads "Сгенерировать
    // операции по 5 товарам?".
    return MoneyWizTexts::AskAccsHead + QString::number(chosen.count()) + MT::AskWaresTail;
}

// Gives the ids the run works on: the chosen list as it stands, or the wares the server lists for
// the business at this moment, which is why the method opens a data set and is not const.
QVector<qint64> ReplaceWareModel::wareIds() {
    QVector<qint64> ids;
    if (m_mode == ChosenWares) {
        for (const auto& [id, name] : chosen.entries())
            ids.append(id);
        return ids;
    }
    cdsGoods.close();
    // Null sets no category, so the list is narrowed only by the business and by Disabled being
    // false.
    cdsGoods.setParam(QStringLiteral("@id_Ctg_Goods"), Value());
    cdsGoods.setParam(QStringLiteral("@Disabled"), Value(false));
    cdsGoods.setParam(QStringLiteral("@id_business"), m_business);
    cdsGoods.open();
    const int id = cdsGoods.fieldIndex(QStringLiteral("ID_Goods"));
    for (int row = 0; row < cdsGoods.visibleRowCount(); ++row)
        ids.append(cdsGoods.valueAt(row, id).toInt());
    cdsGoods.close();
    return ids;
}

ReplaceWareModel::Result ReplaceWareModel::Generate(const Progress& progress) {
    // Tested up front because everything below goes through this connection.
    if (!m_session.rsCA)
        throw ravel::Error(MT::TxtOperRefused);
    const QVector<qint64> wares = wareIds();
    // The stock is read inside the transaction that moves it.
    ServerTransGuard trans(m_session.rsCA);
    const QHash<qint64, Stock> stocks = stocksAt(m_session.rsCA, wares, m_srcWH);
    // Wares with a zero or negative amount get no line: amounts of 5, 0 and -2 leave only the
    // first. The list is built before the header is written, so its size also serves the progress.
    QVector<qint64> moving;
    for (qint64 w : wares)
        if (stocks.value(w).amount > 0)
            moving.append(w);
    // A transfer of nothing writes nothing.
    if (moving.isEmpty())
        throw ravel::Error(MT::TxtNothingToMove);

    WizHeader h;
    h.OperVid = ravel::operkind::Ware;
    h.id_business = m_business;
    // The operation is kept in the currency the server names for the business; there is no choice
    // of currency in this wizard.
    h.Id_CurrencyOper = m_session.rsCA->call(names::method::GetBsnCur, {m_business});
    h.PriceOper = Value();
    // The three destination fields are copied without a branch, because setDestination leaves all
    // but one of them Null.
    h.id_Repr = m_dstRepr;
    h.id_Warehouse = m_srcWH;
    h.id_Warehouse_Ext = m_dstWH;
    h.id_Manufact = m_dstManufact;
    h.OpComment = MT::CommentTransfer;
    Result result;
    result.id = m_oper.addHeader(h, MT::TxtHeaderRefused);
    for (int n = 0; n < moving.size(); ++n) {
        if (progress)
            progress(MT::PrgTransfer, n + 1, moving.size());
        const qint64 ware = moving[n];
        const Stock s = stocks.value(ware);
        // The call writes its answer back into this list, so it must be a named variable: slot 0
        // carries the ware in, slot 1 holds the measure afterwards and is used for the line.
        QVector<Value> measure{Value(ware), Value(), Value()};
        m_session.rsCA->call(names::method::PL_WareMeasureGet, measure);
        m_oper.addLine(result.id, Value(ware), measure[1], s.amount, s.price, Value(), true,
                       WizTexts::TxtBackLinesError);
        // Counts lines written, so wares dropped for lack of stock are not in the number reported.
        ++result.moved;
    }
    // The visa last: a visaed operation takes no more lines.
    m_oper.visa(result.id, MT::TxtVisaFailed);
    trans.Commit();
    return result;
}
