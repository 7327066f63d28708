/*
 * Loads, edits and saves the budget lines of an operation through one dataset. Load stores the
 * operation and business and reads the lines; setItem and MarkAllNotUse change them locally; Save
 * posts a pending edit and sends the changes. A new operation is loaded under -1, and its real id
 * reaches the lines only as the argument of Save.
 */
#include "operations/model/OperBudgetLinesModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

namespace names = ravel::names;

using ravel::Value;

namespace {

const QString FBudget = QStringLiteral("id_BJ_Obj");
const QString FItem = QStringLiteral("id_BJ_Item");
const QString FNotUse = QStringLiteral("NotUse");
const QString FOper = QStringLiteral("id_Oper");

} // namespace

OperBudgetLinesModel::OperBudgetLinesModel(ravel::ServerConnection& connection) {
    cdsBJ_ByOper.setProvider(&connection, names::provider::dsBJ_ByOper);
}

OperBudgetLinesModel::OperBudgetLinesModel(DataModule& session) : OperBudgetLinesModel(*session.rsCA) {}

void OperBudgetLinesModel::Load(qint64 oper, qint64 business, qint64 oldOper) {
    m_oper = oper;
    m_business = business;
    cdsBJ_ByOper.close();
    cdsBJ_ByOper.setParam(OperTexts::ParOper, Value(oper));
    cdsBJ_ByOper.setParam(OperTexts::ParBusiness, Value(business));
    cdsBJ_ByOper.setParam(OperTexts::ParOperOld, Value(oldOper));
    cdsBJ_ByOper.open();
}

bool OperBudgetLinesModel::Save(qint64 oper) {
    // With -1 the id from Load is used, which suits a stored operation; after a new header is
    // saved its fresh id has to be passed.
    const qint64 id = oper == -1 ? m_oper : oper;
    if (PostAndGetChanges() == 0)
        return true;
    // The server takes the lines' operation from the parameter: the rows of a new operation were read
    // before it existed.
    cdsBJ_ByOper.setParam(OperTexts::ParOper, Value(id));
    return ApplyDataSet(cdsBJ_ByOper, FOper, id, false);
}

int OperBudgetLinesModel::PostAndGetChanges() {
    if (!cdsBJ_ByOper.active())
        return 0;
    // An edit still open in the current row is not counted as a change until it is posted.
    cdsBJ_ByOper.checkBrowseMode();
    return cdsBJ_ByOper.changeCount();
}

void OperBudgetLinesModel::MarkAllNotUse() {
    // Lines of a stored operation hold the user's earlier choices and must not be overwritten.
    if (m_oper > 0 || !cdsBJ_ByOper.active())
        return;
    // Keeps bound controls from following the cursor through every row.
    ravel::ControlsDisabler quiet(cdsBJ_ByOper);
    for (cdsBJ_ByOper.first(); !cdsBJ_ByOper.eof(); cdsBJ_ByOper.next()) {
        cdsBJ_ByOper.edit();
        cdsBJ_ByOper.fieldByName(FNotUse)->setValue(Value(true));
        cdsBJ_ByOper.post();
    }
    cdsBJ_ByOper.first();
}

// The order matters: the current budget is read only once the dataset is known to be open and to
// have a row. A Null or zero budget offers no items.
bool OperBudgetLinesModel::canChooseItem() const {
    return cdsBJ_ByOper.active() && !cdsBJ_ByOper.isEmpty() && currentBudget().toInt() != 0;
}

Value OperBudgetLinesModel::currentBudget() const {
    return cdsBJ_ByOper.fieldByName(FBudget)->value();
}

Value OperBudgetLinesModel::currentItem() const {
    return cdsBJ_ByOper.fieldByName(FItem)->value();
}

// The id, the name and the flag are posted as one edit, so the row never shows the new item under
// the old name. Without a usable budget the call does nothing.
void OperBudgetLinesModel::setItem(const Value& item, const QString& name) {
    if (!canChooseItem())
        return;
    cdsBJ_ByOper.edit();
    cdsBJ_ByOper.fieldByName(FItem)->setValue(item);
    cdsBJ_ByOper.fieldByName(OperFields::FName)->setValue(Value(name));
    cdsBJ_ByOper.fieldByName(FNotUse)->setValue(Value(false));
    cdsBJ_ByOper.post();
}

// Reads by row number and leaves the current row where it is, so it can be called while the grid
// is being drawn.
bool OperBudgetLinesModel::notUseAt(int visibleRow) const {
    return cdsBJ_ByOper.valueAt(visibleRow, cdsBJ_ByOper.fieldIndex(FNotUse)).toBool();
}
