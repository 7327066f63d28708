/*
 * Keeps the list of budgets for a business and period, with the user's rights on it and the server
 * calls that act on a budget. Loading refills the dataset; the current row and the name filter
 * then work on what was loaded. Deleting and writing off go straight to the server and leave the
 * dataset untouched, so the list shows their effect only after another load.
 */
#include "budgets/model/BJListModel.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BJListModel::BJListModel(DataModule& dm) : m_dm(dm) {
    cdsBJList.setProvider(dm.rsCA, names::provider::dsBJList);
}

// The rights hold for this business only, so they have to be read again when the business changes.
void BJListModel::readRights(const Value& business) {
    m_r100 = m_dm.HasRight(ravel::func::BudgetCreate, business);
    m_r102 = m_dm.HasRight(ravel::func::BudgetEdit, business);
    m_r101 = m_dm.HasRight(ravel::func::BudgetDelete, business);
}

void BJListModel::load(const Value& business, const DateTime& from, const DateTime& to) {
    cdsBJList.close();
    cdsBJList.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    cdsBJList.setParam(QStringLiteral("@id_business"), business);
    cdsBJList.setParam(QStringLiteral("@DateFrom"), from);
    cdsBJList.setParam(QStringLiteral("@DateTo"), to);
    cdsBJList.open();
    for (const char* f : {"DateCreate", "DateCheck", "StartDate", "StopDate", "CloseDate"})
        if (Field* field = cdsBJList.findField(QString::fromLatin1(f)))
            field->setDisplayFormat(DisplayFormat::DateShape);
}

Value BJListModel::current(const char* field) const {
    if (!cdsBJList.active() || isEmpty())
        return Value();
    const int f = cdsBJList.fieldIndex(QString::fromLatin1(field));
    return f >= 0 ? cdsBJList.activeValue(f) : Value();
}

qint64 BJListModel::currentId() const {
    const Value id = current("id_BJ_Obj");
    return id.isNull() ? -1 : id.toInt();
}

// Business 0 passes and -1 does not; the right is the one stored by the last readRights.
bool BJListModel::canAdd(const Value& business) const {
    return !business.isNull() && business.toInt() >= 0 && m_r100;
}

void BJListModel::setNameFilter(const QString& text) {
    const QString wanted = text.trimmed().toUpper();
    cdsBJList.setFiltered(false);
    if (wanted.isEmpty()) {
        cdsBJList.onFilterRecord = nullptr;
        return;
    }
    // The text is captured by value because the filter outlives this call. Both sides are in upper
    // case, so " abc " finds "Xabc1".
    cdsBJList.onFilterRecord = [wanted](ClientDataSet& ds) {
        return ds.fieldByName(QStringLiteral("Name"))->asString().toUpper().contains(wanted);
    };
    cdsBJList.setFiltered(true);
}

bool BJListModel::remove(qint64 budget) {
    const Value answer = m_dm.rsCA->call(names::method::BJ_ObjDel, {budget});
    // Null and -1 both mean the server refused.
    return !answer.isNull() && answer.toInt() != -1;
}

bool BJListModel::writeOff(qint64 budget, bool on) {
    // The server records the session's user whatever is sent; the id says only "write off".
    const Value answer = m_dm.rsCA->call(names::method::BJ_Ch, {budget, on ? m_dm.id_User : Value()});
    return !answer.isNull() && answer.toInt() != -1;
}
