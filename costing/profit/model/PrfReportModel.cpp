/*
 * Runs the profit-and-loss request for either counterparties or wares; the kind picks the
 * provider, the tree's key fields, the drill-down's contents and the node's look. load sets the
 * parameters and opens the dataset, whose hooks then compute the turnover and format the sums.
 * detailData later reads the operation back from those parameters, so a drill-down follows the
 * last request.
 */
#include "costing/profit/model/PrfReportModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "costing/profit/model/PrfKinds.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// The sums the reports show, each with two decimals.
const char* const PrfSumFields[] = {"WareProff", "WareLoss",      "FinProff", "FinLoss",
                                    "OffProff",  "OffLoss",       "CurProff", "CurLoss",
                                    "InvSumm",   "RealWareProff", "TotalS"};

} // namespace

PrfReportModel::PrfReportModel(DataModule& dm, Kind kind) : m_kind(kind), m_user(dm.id_User) {
    m_rows.setProvider(dm.rsCA, kind == Kind::Counterparty ? names::provider::dsCAPrfLoss
                                                           : names::provider::dsWarePrfLoss);
    // Must be added before the dataset opens, because the calculation hook looks the field up and
    // uses it without a check.
    m_rows.addField(prffield::TotalS, FieldType::Float, 0, FieldKind::Calculated);
    m_rows.onCalcFields = [](ClientDataSet& ds) {
        ds.findField(prffield::TotalS)
            ->setValue(totalS(ds.findField(prffield::InvSumm)->value(),
                              ds.findField(prffield::RealWareProff)->value()));
    };
    // The two kinds share one list of sums, so a name the opened dataset lacks is skipped.
    m_rows.afterOpen = [](ClientDataSet& ds) {
        for (const char* name : PrfSumFields)
            if (Field* f = ds.findField(QString::fromLatin1(name)))
                f->setDisplayFormat(DisplayFormat::MoneyShape);
    };
}

// An operation number changes the business to show, not the one requested: business 5 with a
// number typed still sends 5 as @id_business but answers -1. With a blank text it answers 5 and
// sends a Null operation.
Value PrfReportModel::load(const Value& business, const PrfPeriod& period, const QString& operText,
                           bool onlyNotZero) {
    Value shown = business;
    m_rows.close();
    if (m_kind == Kind::Counterparty)
        m_rows.setParam(QStringLiteral("@id_User"), m_user);
    m_rows.setParam(QStringLiteral("@id_business"), business);
    // A start that is switched off goes out as Null, leaving the period without a lower bound.
    m_rows.setParam(QStringLiteral("@DateFrom"),
                    period.fromOn ? Value(DateTime::fromQDate(period.from).dayStart()) : Value());
    m_rows.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(period.to).dayEnd()));
    Value oper;
    if (!operText.trimmed().isEmpty()) {
        shown = Value(-1);
        DataModule::ParseOperNum(operText, oper);
    }
    m_rows.setParam(QStringLiteral("@id_Oper"), oper);
    m_rows.setParam(QStringLiteral("@OnlyNotZerro"), Value(onlyNotZero));
    // With no business and no operation text the dataset stays closed after the close above, so
    // old rows do not linger.
    const bool noBusiness = business.isNull() || business.toInt() == -1;
    if (!noBusiness || !operText.trimmed().isEmpty())
        m_rows.open();
    return shown;
}

QString PrfReportModel::keyField() const {
    return m_kind == Kind::Counterparty ? prffield::ID : prffield::id_Ctg_Goods;
}

QString PrfReportModel::parentField() const {
    return m_kind == Kind::Counterparty ? prffield::id_CAGroup : prffield::id_BaseCtg_Goods;
}

QString PrfReportModel::leafField() const {
    return m_kind == Kind::Counterparty ? prffield::id_ContrAgent : prffield::id_Goods;
}

QString PrfReportModel::groupField() const {
    return m_kind == Kind::Counterparty ? prffield::id_CAGroup : prffield::id_Ctg_Goods;
}

// Null ids, and a group of -1, become NoId, so they cannot match a row's real id by accident.
PrfReportModel::NodeIds PrfReportModel::idsOf(bool hasNode, const Value& leaf, const Value& group) const {
    NodeIds ids;
    if (!hasNode)
        return ids;
    ids.leaf = leaf.isNull() ? NoId : leaf.toInt();
    ids.group = group.isNull() || group.toInt() == -1 ? NoId : group.toInt();
    return ids;
}

// Either id is enough: after a reread, a row of group 7 matches a kept group 7 even if its leaf
// differs. Null values on the row match nothing.
bool PrfReportModel::matches(const NodeIds& ids, const Value& leaf, const Value& group) {
    return (!leaf.isNull() && leaf.toInt() == ids.leaf) || (!group.isNull() && group.toInt() == ids.group);
}

TPL_DetailData PrfReportModel::detailData(const Value& chosenBusiness, const Value& leaf,
                                          const PrfPeriod& period) const {
    TPL_DetailData d;
    InitPLDetailData(d);
    d.id_business = chosenBusiness.isNull() ? -1 : static_cast<int>(chosenBusiness.toInt());
    // Taken from the last request, not from the text now typed, so the detail agrees with the rows
    // on screen.
    d.id_Oper = m_rows.param(QStringLiteral("@id_Oper"));
    if (m_kind == Kind::Counterparty) {
        d.id_ContrAgent = leaf;
        // The bounds are built the same way as in load, so the detail covers the same whole days
        // as the report for that period.
        d.DateFrom = period.fromOn ? Value(DateTime::fromQDate(period.from).dayStart()) : Value();
        d.Date = Value(DateTime::fromQDate(period.to).dayEnd());
    } else {
        d.id_Goods = leaf;
        // The window drops the finance and offset columns; asking for no kind at all listed nothing.
        PrfKinds::wareKinds(d);
    }
    return d;
}

TParamBlnc PrfReportModel::balanceParams(const Value& counterparty, const QDate& from) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = counterparty;
    // A start of 1 March gives 1 March to 2 March.
    p.DateFrom = Value(DateTime::fromQDate(from));
    p.DateTo = Value(DateTime::fromQDate(from.addDays(1)));
    return p;
}

// Null counts as 0 on either side: a Null cost with a profit of 250 gives 250, and 1000 with a
// loss of -150 gives 850.
Value PrfReportModel::totalS(const Value& invSumm, const Value& realProfit) {
    return Value((invSumm.isNull() ? 0.0 : invSumm.toDouble()) +
                 (realProfit.isNull() ? 0.0 : realProfit.toDouble()));
}

// The ware tree ignores the level: wares get 0 and categories 3. In the counterparty tree the
// level is tested first, so a root has no picture even when it is a leaf.
int PrfReportModel::nodeIcon(int level, bool leaf) const {
    if (m_kind == Kind::Ware)
        return leaf ? 0 : 3;
    if (level == 0)
        return -1;
    return leaf ? 0 : 1;
}

// The root is shaded in both reports; below it, the counterparty report shades its nodes as groups
// and the ware report leaves them plain.
PrfReportModel::Shade PrfReportModel::nodeShade(int level) const {
    if (level == 0)
        return Shade::Root;
    return m_kind == Kind::Counterparty ? Shade::Group : Shade::None;
}
