/*
 * Builds the six tree report providers and registers them under their names. When one is opened,
 * it turns the sent parameters into a period, a business whose right has been checked, and sets of
 * ids. It then hands these to ShipmentRpt, MaterialRpt or AvgStockRpt, which write to the sink.
 * The access given at registration covers any business, so the right in the business actually read
 * is checked inside open, once the parameters have told which one it is.
 */
#include "server/main/costing/TreeRptFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/costing/AvgStockRpt.h"
#include "server/main/costing/MaterialRpt.h"
#include "server/main/costing/MovObjects.h"
#include "server/main/costing/ShipmentRpt.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// The main window offers the shipment and materials reports to holders of 2003; the average stock asks
// for the warehouse movement right.
constexpr int ReportFunc = func::ShipmentReports;
constexpr int AvgStockFunc = func::WarehouseMovement;

// Searches the function table for the right's name as the error text shows it; an id that is not
// in the table comes back as its number, so the message still identifies the right.
QString treeRptFuncName(int f) {
    for (const func::FuncInfo& i : func::All)
        if (i.id == f)
            return QString::fromUtf8(i.name);
    return QString::number(f);
}

// Throws instead of returning a result, so a caller that gets past this line holds the right f in
// that business.
void requireReportRight(Session& s, const QString& provider, int f, qint64 business) {
    if (!RightsGuard::requireRight(s, {f}, Value(business)))
        throw ServerFault(QStringLiteral("Недостаточно прав для \"%1\": нужно право «%2»")
                              .arg(provider, treeRptFuncName(f)));
}

// A null parameter becomes 0, which reportBusiness takes as not given, since it tests both of its
// ids for being above 0.
qint64 treeRptWhole(const Params& p, const QString& name) {
    const Value v = paramValue(p, name);
    return v.isNull() ? 0 : SentNumber::whole(v, name);
}

// The caller chooses what a null parameter means: "@OnlyNotZerro" counts as true when it is not
// sent, "@ShowNull" as false.
bool treeRptFlag(const Params& p, const char* name, bool absent) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    return v.isNull() ? absent : v.toBool();
}

// Gives milliseconds, or absent when the parameter is null. The parameter and provider names go
// into the fault, so that an error points at the value that caused it.
qint64 treeRptDate(const Params& p, const QString& name, const QString& provider, qint64 absent) {
    const Value v = arg::date(paramValue(p, name), fault::parameter(name, provider));
    return v.isNull() ? absent : v.toInt();
}

// A bound that was not sent becomes the smallest or the largest date, which leaves that side of
// the period open.
RptMonths treeRptPeriod(const Params& p, const QString& provider) {
    return RptMonths(treeRptDate(p, QStringLiteral("@DateFrom"), provider, DateTime::MinMs),
                     treeRptDate(p, QStringLiteral("@DateTo"), provider, DateTime::MaxMs));
}

// The business a report reads, after its right is checked there; 0 when it reads nothing. "@id_Oper"
// keeps that operation: with no business (-1) the operation's own, with another business nothing.
qint64 reportBusiness(Session& s, const Params& p, const QString& provider, int f, qint64* oper = nullptr) {
    // Anything not above 0, such as -1, means that no business was chosen. It may still be filled
    // in from the operation below.
    qint64 business = treeRptWhole(p, QStringLiteral("@id_business"));
    // Read only for a caller that passes oper; the average stock passes none, so an "@id_Oper"
    // sent to it has no effect.
    const qint64 op = oper ? treeRptWhole(p, QStringLiteral("@id_Oper")) : 0;
    if (op > 0) {
        // Hidden operations are filtered out in the query, and a null answer ends the method with
        // 0 before any right is checked.
        const Value own = s.db().scalar(
            QStringLiteral("SELECT id_business FROM op_Oper2 WHERE id_Oper = ? AND HidedOper = 0"), {op});
        if (own.isNull())
            return 0;
        // For an operation of business 7, a sent -1 becomes 7 and the report goes on, while a sent
        // 3 stays 3 and the next test returns 0.
        if (business <= 0)
            business = own.toInt();
        if (business != own.toInt())
            return 0;
        *oper = op;
    }
    if (business <= 0)
        return 0;
    // The check comes after the operation has set the business, so sending an operation alone
    // still requires the right in that operation's business.
    requireReportRight(s, provider, f, business);
    return business;
}

// The lists of a shipment report, read as ids within the business and, for counterparties, the user's
// permits.
ShipmentScope shipmentScope(Session& s, const Params& p, const QString& provider, bool counterparties) {
    ShipmentScope scope;
    // Must come first: the object lists below are resolved within this business. scope.oper keeps
    // its 0 unless the operation was found and its business agrees.
    scope.business = reportBusiness(s, p, provider, ReportFunc, &scope.oper);
    scope.onlyNotZero = treeRptFlag(p, "@OnlyNotZerro", true);
    const MovObjects objects(s, ReportFunc, Value(scope.business));
    scope.wares = objects.wares(p);
    if (counterparties) {
        // The set is filled in even when ids is empty, so "no counterparty matches" stays distinct
        // from an unset filter, which means no limit.
        const QVector<qint64> ids = objects.counterparties(p, "@IDCAList", "@IDCAGroupList");
        scope.counterparties = QSet<qint64>(ids.cbegin(), ids.cend());
    } else if (isPPP(s)) {
        // A ware's sales to counterparties the user may not see would reach him through its figures.
        const QVector<qint64> ids = objects.counterparties(Params{}, "@IDCAList", "@IDCAGroupList");
        // Params{} carries no lists, so counterparty lists sent with a report by ware are not
        // applied; what remains is the set resolved for this user alone. An empty set is still a
        // filter here.
        scope.counterparties = QSet<qint64>(ids.cbegin(), ids.cend());
    }
    return scope;
}

// Admits a holder of f in any business, because the business is not known until the parameters are
// read; requireReportRight then narrows it down.
Access treeRptAccess(int f) {
    return Access::read({f}, BusinessOf::any());
}

// Passes false for the counterparties, so the scope limits them only for users for whom isPPP
// holds.
ProviderDef profitability() {
    ProviderDef def;
    def.name = names::provider::dsWPrft;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const RptMonths period = treeRptPeriod(params, names::provider::dsWPrft);
        ShipmentRpt::profitability(s.db(), shipmentScope(s, params, names::provider::dsWPrft, false), period,
                                   sink);
    };
    def.openAccess = treeRptAccess(ReportFunc);
    return def;
}

ProviderDef monthly(const QString& name, bool byCounterparty) {
    ProviderDef def;
    def.name = name;
    // Captures by value, because the lambda is kept in the definition and runs long after the name
    // reference passed to this function has ended.
    def.open = [name, byCounterparty](Session& s, Params& params, RowSink& sink) {
        const RptMonths period = treeRptPeriod(params, name);
        ShipmentRpt::monthly(s.db(), shipmentScope(s, params, name, byCounterparty), period, byCounterparty,
                             sink);
    };
    def.openAccess = treeRptAccess(ReportFunc);
    return def;
}

// The materials are those of the production orders' business, which the reports do not send.
ProviderDef materials(const QString& name, MaterialRpt::Kind kind) {
    ProviderDef def;
    def.name = name;
    def.open = [name, kind](Session& s, Params& params, RowSink& sink) {
        // The business is a constant, so the right is checked directly and reportBusiness is not
        // needed.
        requireReportRight(s, name, ReportFunc, names::id::CostingBusiness);
        const RptMonths period = treeRptPeriod(params, name);
        // Without "@DateWH" the stock date falls back to the end of the period, so the period has
        // to be read first.
        const qint64 stockDate = treeRptDate(params, QStringLiteral("@DateWH"), name, period.to());
        MaterialRpt::send(s.db(), names::id::CostingBusiness, kind, period, stockDate, sink);
    };
    def.openAccess = treeRptAccess(ReportFunc);
    return def;
}

ProviderDef avgStock() {
    ProviderDef def;
    def.name = names::provider::dsWHAvg;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const QString name = names::provider::dsWHAvg;
        const qint64 business = reportBusiness(s, params, name, AvgStockFunc);
        const qint64 from = treeRptDate(params, QStringLiteral("@DateFrom"), name, DateTime::MinMs);
        const qint64 to = treeRptDate(params, QStringLiteral("@DateTo"), name, DateTime::MaxMs);
        const MovObjects objects(s, AvgStockFunc, Value(business));
        // Business 0 means that no right was checked, so the warehouse list stays empty whatever
        // was sent. The report is still called, with no places to read.
        const QVector<qint64> warehouses = business > 0 ? objects.warehouses(params) : QVector<qint64>{};
        AvgStockRpt::send(s.db(), business, warehouses, objects.wares(params), from, to,
                          treeRptFlag(params, "@ShowNull", false), sink);
    };
    def.openAccess = treeRptAccess(AvgStockFunc);
    return def;
}

} // namespace

// Providers that differ in one choice share a factory: the flag picks counterparties or wares for
// the monthly report, and the kind picks the materials.
void TreeRptFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(profitability());
    reg.addProvider(monthly(names::provider::dsCA_W, true));
    reg.addProvider(monthly(names::provider::dsPL_W, false));
    reg.addProvider(materials(names::provider::dsRPT_VSP, MaterialRpt::Kind::Auxiliary));
    reg.addProvider(materials(names::provider::dsRPT_RR, MaterialRpt::Kind::Consumable));
    reg.addProvider(avgStock());
}

} // namespace ravel::server
