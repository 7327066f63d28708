/*
 * Decides what happens around closing an operation window: whether to save first, whether to ask
 * about a visa, which state to set and which id to announce. These decisions read the row or the
 * parameters and change nothing; setVisa, delVisa, setState and deleteOper then act on the server.
 * The acting methods return a Failure, empty on success and otherwise holding the texts to show.
 */
#include "operations/model/OperCloseModel.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "core/model/DataModule.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperStateService.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using namespace ravel::opright;
using OperFields::fieldValue;

namespace {

bool answered(DataModule& dm, const QString& method, std::initializer_list<Value> args, qint64 success) {
    return dm.rsCA->call(method, args).toInt() == success;
}

} // namespace

bool OperCloseModel::savesFirst(int result) {
    return result == Ok || result == Ship || result == Visa || result == Mark;
}

// A visa, shipment or mark counts even when the save itself reported nothing stored, but an
// operation without a positive id never does.
bool OperCloseModel::countsAsSaved(int result, bool saved, int id_Oper) {
    return id_Oper > 0 && (saved || result == Visa || result == Ship || result == Mark);
}

// The right depends on the kind, the direction and whether a representative and a warehouse are
// filled in.
int OperCloseModel::visaRight(const ClientDataSet& row) {
    return visaOperFunc(static_cast<int>(fieldValue(row, "OperVid").toInt()),
                        fieldValue(row, "OperTypeIn").toBool(), !fieldValue(row, "id_Repr").isNull(),
                        !fieldValue(row, "id_WareHouse").isNull());
}

bool OperCloseModel::hasVisaRight(DataModule& dm, const ClientDataSet& row) {
    // Zero means that no right exists for such an operation, so the visa is refused without asking
    // for the user's rights.
    const int right = visaRight(row);
    return right != 0 && dm.HasRight(right, fieldValue(row, "id_Business"));
}

// Kinds outside this list are never offered a visa, whatever rights the user has; those in it also
// need a counterparty.
bool OperCloseModel::mayOfferVisa(DataModule& dm, const ClientDataSet& row) {
    switch (fieldValue(row, "OperVid").toInt()) {
    case operkind::Ware:
    case operkind::WareOpening:
    case operkind::Finance:
    case operkind::FinanceOpening:
    case operkind::Service:
    case operkind::ServiceOpening:
    case operkind::Offset:
        return hasVisaRight(dm, row) && OperHasCA(row);
    default:
        return false;
    }
}

// Asks only while CheckDate is Null, that is, before a visa is set. The row is tested first, as it
// may be absent.
bool OperCloseModel::visaQuestionDue(DataModule& dm, const ClientDataSet* row, bool mayVisa) {
    return row && fieldValue(*row, "CheckDate").isNull() && mayVisa && mayOfferVisa(dm, *row);
}

bool OperCloseModel::removesVisa(const ClientDataSet* row) {
    return row && !fieldValue(*row, "CheckDate").isNull();
}

// A toggle: -1 becomes 0, and any other state, or no row at all, becomes -1.
int OperCloseModel::newState(const ClientDataSet* row) {
    return row && fieldValue(*row, "OperState").toInt() == -1 ? 0 : -1;
}

// With an owner the id is sent negated: operation 25 is announced as -25. That test comes first,
// so it also wins over a copy whose window stays open, which announces its source.
qint64 OperCloseModel::noticeId(const TOperParamz& p, bool stayHereCopy) {
    if (p.OwnerTag > 0)
        return -qint64(p.id_Oper);
    if (p.IsCopy && stayHereCopy)
        return p.id_OperSrc;
    return p.id_Oper;
}

OperCloseModel::Failure OperCloseModel::setVisa(DataModule& dm, int id_Oper) {
    if (OperStateService(*dm.rsCA).visa(id_Oper, dm.id_User))
        return {};
    return {OperTexts::TxtVisaFailed, OperTexts::CapVisaFailed};
}

OperCloseModel::Failure OperCloseModel::delVisa(DataModule& dm, int id_Oper) {
    if (OperStateService(*dm.rsCA).unvisa(id_Oper))
        return {};
    return {OperTexts::TxtUnvisaFailed, OperTexts::CapUnvisaFailed};
}

OperCloseModel::Failure OperCloseModel::setState(DataModule& dm, int id_Oper, int state) {
    // The service takes a flag, so -1 sets the mark and any other state removes it.
    if (OperStateService(*dm.rsCA).mark(id_Oper, state == -1))
        return {};
    return {OperTexts::TxtMarkFailed, OperTexts::TxtMarkFailed, true};
}

OperCloseModel::Failure OperCloseModel::deleteOper(DataModule& dm, int id_Oper) {
    if (!answered(dm, names::method::OP_OperDel, {id_Oper}, 0))
        return {};
    return {OperTexts::TxtDeleteFailed, OperTexts::CapDeleteFailed};
}
