/*
 * Loads, edits and stores the header of an empty operation and lists the operations under it.
 * LoadOper opens both sets by id; once the controls are filled the caller takes a snapshot with
 * markLoaded, which untouched compares against. CheckData and changeList first push the chosen
 * business into the row through StoreControls, and StoreOper sends the row's values to the server.
 * An id of -1 in m_params marks a new operation and decides between adding and editing.
 */
#include "operations/finance/model/EmptyOperModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyControls.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

EmptyOperModel::EmptyOperModel(DataModule& dm) : m_dm(dm) {
    cdsEmptyProp.setProvider(m_dm.rsCA, names::provider::dsEOp);
    cdsEOpArc.setProvider(m_dm.rsCA, names::provider::dsEOpArc);
}

// Gives Null when the set is closed or empty or lacks the field, so it can be called before
// LoadOper.
Value EmptyOperModel::value(const char* field) const {
    const Field* f = cdsEmptyProp.active() && !cdsEmptyProp.isEmpty()
                         ? cdsEmptyProp.findField(QString::fromLatin1(field))
                         : nullptr;
    return f ? f->value() : Value();
}

QString EmptyOperModel::text(const char* field) const {
    const Value v = value(field);
    return v.isNull() ? QString() : v.toString();
}

void EmptyOperModel::set(std::initializer_list<std::pair<const char*, Value>> values) {
    cdsEmptyProp.edit();
    for (const auto& [name, v] : values)
        cdsEmptyProp.fieldByName(QString::fromLatin1(name))->setValue(v);
    cdsEmptyProp.post();
}

// A copy is read under its source's id and becomes new afterwards: with id 57 and IsCopy both sets
// open for 57, then the id turns to -1 and StoreOper will add instead of edit.
void EmptyOperModel::LoadOper(const TOperParamz& params) {
    m_params = params;
    cdsEmptyProp.close();
    cdsEmptyProp.setParam(OperTexts::ParOper, m_params.id_Oper);
    cdsEmptyProp.open();
    cdsEOpArc.close();
    cdsEOpArc.setParam(FinTexts::ParOperParent, m_params.id_Oper);
    cdsEOpArc.open();
    if (m_params.id_Oper == -1)
        set({{"OperVid", 0},
             {"OperTypeIn", true},
             {"CreatorFIO", m_dm.FIO},
             {"id_UserCreator", m_dm.id_User}});
    if (m_params.IsCopy) {
        m_params.id_Oper = -1;
        set({{"CreatorFIO", m_dm.FIO}, {"id_UserCreator", m_dm.id_User}, {"CheckDate", Value()}});
    }
}

void EmptyOperModel::markLoaded() {
    m_loaded.take(cdsEmptyProp);
}

bool EmptyOperModel::untouched() const {
    return !m_loaded.changed(cdsEmptyProp);
}

void EmptyOperModel::StoreControls(const Value& business, const QString& businessName) {
    cdsEmptyProp.edit();
    auto putIfDiffers = [this](const char* name, const Value& v) {
        // Equal values are not written, so storing the same business again adds no write for
        // changeList's change count.
        if (!Value::sameValue(value(name), v))
            cdsEmptyProp.fieldByName(QString::fromLatin1(name))->setValue(v);
    };
    putIfDiffers("OperTypeIn", true);
    putIfDiffers("BusinessName", businessName.isEmpty() ? Value() : Value(businessName));
    putIfDiffers("id_business", business);
    cdsEmptyProp.post();
}

// The business is judged by its name, not its id. The controls reach the row even when the check
// then fails.
ModelCheck EmptyOperModel::CheckData(const Value& business, const QString& businessName) {
    StoreControls(business, businessName);
    if (businessName.isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, OperTexts::TxtNoBusiness, MoneyControl::Business);
    if (text("OpComment").isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, FinTexts::TxtNoDescription, MoneyControl::Description);
    return ModelCheck::ok();
}

QStringList EmptyOperModel::changeList(const Value& business, const QString& businessName) {
    StoreControls(business, businessName);
    QStringList lines;
    // Counted after StoreControls, so that a business just chosen is included.
    if (m_params.id_Oper == -1 || cdsEmptyProp.changeCount() == 0)
        return lines;
    namespace F = FinTexts;
    const std::tuple<const char*, QString, bool> specs[] = {
        {"BusinessName", OperTexts::LblBusiness, true},
        {"Imp_PayBasic", OperTexts::LblPayBasic, true},
        {"AccInv_PayAssignment", OperTexts::ChgPayAssignment, true},
        {"Contract", OperTexts::LblContract, true},
        {"OpComment", F::ChgDescription, false}};
    for (const auto& [field, caption, values] : specs)
        LogFieldChange(cdsEmptyProp, QString::fromLatin1(field), caption, lines, values, F::SumFormat);
    lines << F::ChgCommentsChanged;
    return lines;
}

bool EmptyOperModel::StoreOper(const Value& business) {
    ServerTransGuard trans(m_dm.rsCA);
    QVector<Value> args;
    // Null and -1 both mean no business and go out as Null.
    const Value bsn = business.isNull() || business.toInt() == -1 ? Value() : business;
    // Arguments go by position and the two lists differ at the front: adding starts with the user
    // and the direction, editing with the operation id and the user, and editing sends no
    // direction.
    if (m_params.id_Oper == -1)
        args = {m_dm.id_User,          value("OperTypeIn").toBool(), Value::unassigned(),
                value("Contract"),     value("OpComment"),           bsn,
                value("Imp_PayBasic"), value("AccInv_PayAssignment")};
    else
        args = {m_params.id_Oper,   m_dm.id_User, Value::unassigned(),   value("Contract"),
                value("OpComment"), bsn,          value("Imp_PayBasic"), value("AccInv_PayAssignment")};
    const qint64 answer =
        m_dm.rsCA
            ->call(m_params.id_Oper == -1 ? names::method::OP_EmptyAdd : names::method::OP_EmptyEdit, args)
            .toInt();
    // Adding answers with the new id, editing with 1, so an answer of 57 is a success when adding
    // and an error when editing. The throw leaves before Commit and before the id is taken over.
    const bool adding = m_params.id_Oper == -1;
    if ((adding && answer <= 0) || (!adding && answer != 1))
        throw Error(answer == -2   ? OperTexts::TxtOperStale
                    : answer == -3 ? OperTexts::TxtOperClosed
                                   : OperTexts::TxtSavePropError);
    trans.Commit();
    if (adding)
        m_params.id_Oper = static_cast<int>(answer);
    // Merging the log clears the change count, so changeList starts afresh after a save.
    cdsEmptyProp.mergeChangeLog();
    // What is stored is what a later close compares with.
    markLoaded();
    return true;
}

// Sets the id again because StoreOper may have given a new operation its id since LoadOper.
void EmptyOperModel::refreshChildren() {
    cdsEOpArc.close();
    cdsEOpArc.setParam(FinTexts::ParOperParent, m_params.id_Oper);
    cdsEOpArc.open();
}
