/*
 * Loads the operation lines behind a profit-and-loss figure and turns the current line into
 * parameters for the operation editor. The record given to load is kept, so a reread can repeat
 * the request with another business. The extra-data columns come from a separate dictionary, read
 * again when the business changes. Row commands depend on the dataset's current row and on whether
 * its CheckDate is filled.
 */
#include "costing/profit/model/PrfDetailModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// A column absent from the dataset reads as Null, the same as an empty one, so callers need no
// check of their own.
Value prfField(const ClientDataSet& ds, const QString& name) {
    const Field* f = ds.findField(name);
    return f ? f->value() : Value();
}

} // namespace

PrfDetailModel::PrfDetailModel(DataModule& dm) {
    cdsPrfLoss.setProvider(dm.rsCA, names::provider::dsPrfLoss);
    cdsExtDataDict.setProvider(dm.rsCA, names::provider::dsExtDataDict);
}

std::optional<QVector<PrfExtColumn>> PrfDetailModel::extColumns(int business) {
    // The last business is remembered, starting at -1; an empty optional means "keep the columns",
    // while an empty vector means the dictionary gave none.
    if (business == m_extBusiness)
        return std::nullopt;
    m_extBusiness = business;
    cdsExtDataDict.close();
    cdsExtDataDict.setParam(QStringLiteral("@id_business"), Value(business));
    cdsExtDataDict.open();
    QVector<PrfExtColumn> out;
    for (cdsExtDataDict.first(); !cdsExtDataDict.eof(); cdsExtDataDict.next()) {
        // Indexed by Type, with slot 0 as filler: Type 2 with NumPrm 5 gives the field "Str5".
        static const char* const Prefix[] = {"", "Dig", "Str", "Date"};
        const qint64 type = prfField(cdsExtDataDict, QStringLiteral("Type")).toInt();
        // Must precede the lookup in Prefix, which has entries up to index 3.
        if (type < 1 || type > 3)
            continue;
        PrfExtColumn c;
        c.field = QString::fromLatin1(Prefix[type]) +
                  QString::number(prfField(cdsExtDataDict, QStringLiteral("NumPrm")).toInt());
        c.visible = prfField(cdsExtDataDict, QStringLiteral("Visible")).toBool();
        c.title = QStringLiteral("Бюджет|") + prfField(cdsExtDataDict, QStringLiteral("ParName")).toString();
        out.append(c);
    }
    cdsExtDataDict.close();
    return out;
}

// The record is kept even when nothing is read, because rereadRecord starts from it. The condition
// tests the business shown, while the request sends the record's own: a shown -1 with an operation
// set still reads, and a shown -1 without one returns before the close, leaving the earlier rows
// in place.
void PrfDetailModel::load(const TPL_DetailData& data, const Value& shownBusiness) {
    m_record = data;
    cdsPrfLoss.setParam(QStringLiteral("@id_business"), Value(data.id_business));
    if (!(shownBusiness.toInt() > 0 || !data.id_Oper.isNull()))
        return;
    cdsPrfLoss.close();
    cdsPrfLoss.setParam(QStringLiteral("@NeedOperData"), Value(true));
    cdsPrfLoss.setParam(QStringLiteral("@id_business"), Value(data.id_business));
    cdsPrfLoss.setParam(QStringLiteral("@Date"), data.Date);
    cdsPrfLoss.setParam(QStringLiteral("@DateFrom"), data.DateFrom);
    cdsPrfLoss.setParam(QStringLiteral("@id_Oper"), data.id_Oper);
    cdsPrfLoss.setParam(QStringLiteral("@id_Goods"), data.id_Goods);
    cdsPrfLoss.setParam(QStringLiteral("@id_ContrAgent"), data.id_ContrAgent);
    const std::pair<const char*, bool> flags[] = {
        {"@WareProff", data.WareProff}, {"@WareLoss", data.WareLoss}, {"@FinProff", data.FinProff},
        {"@FinLoss", data.FinLoss},     {"@OffProff", data.OffProff}, {"@OffLoss", data.OffLoss},
        {"@CurProff", data.CurProff},   {"@CurLoss", data.CurLoss}};
    for (const auto& [name, on] : flags)
        cdsPrfLoss.setParam(QString::fromLatin1(name), Value(on));
    cdsPrfLoss.open();
}

TPL_DetailData PrfDetailModel::rereadRecord(const Value& chosenBusiness) const {
    TPL_DetailData d = m_record;
    d.id_business = chosenBusiness.isNull() ? -1 : static_cast<int>(chosenBusiness.toInt());
    return d;
}

// The active check comes first, so a dataset that has not been opened counts as having no rows.
bool PrfDetailModel::hasRows() const {
    return cdsPrfLoss.active() && !cdsPrfLoss.isEmpty();
}

bool PrfDetailModel::canDelete() const {
    return hasRows() && prfField(cdsPrfLoss, prffield::CheckDate).isNull();
}

int PrfDetailModel::currentKind() const {
    return static_cast<int>(prfField(cdsPrfLoss, prffield::OperVid).toInt());
}

// Gives no parameters without a row, or for a delete when CheckDate is filled. Copy is allowed
// whatever CheckDate holds.
std::optional<TOperParamz> PrfDetailModel::operParams(Action action) const {
    if (!hasRows() || (action == Action::Delete && !canDelete()))
        return std::nullopt;
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(prfField(cdsPrfLoss, prffield::id_Oper).toInt());
    p.is_Mirr = prfField(cdsPrfLoss, prffield::is_Mirr).toBool();
    p.IsRez = currentKind() == operkind::Reservation;
    switch (action) {
    case Action::Open:
        // A filled CheckDate opens the operation for viewing, not editing.
        p.ReadOnly = !prfField(cdsPrfLoss, prffield::CheckDate).isNull();
        break;
    case Action::Copy:
        p.IsCopy = true;
        break;
    case Action::Delete:
        p.DelMode = true;
        break;
    }
    return p;
}
