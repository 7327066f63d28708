/*
 * Loads, checks and saves one category of the first version together with its list of values. Two
 * datasets share the category id as parameter: cdsCCP holds the category row and cdsCCFlt its
 * values. The editor works on both, then calls check and save, in that order. Saving runs in one
 * server transaction, and m_id changes only after the commit.
 */
#include "costing/categories/model/CRepCatModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using namespace crep;

CRepCatModel::CRepCatModel(DataModule& dm) : m_dm(dm) {
    cdsCCP.setProvider(dm.rsCA, names::provider::dsCCP);
    cdsCCFlt.setProvider(dm.rsCA, names::provider::dsCCFlt);
}

void CRepCatModel::load(qint64 category) {
    m_id = category;
    cdsCCP.close();
    cdsCCFlt.close();
    cdsCCP.setParam(QStringLiteral("@id_Cat"), Value(category));
    cdsCCFlt.setParam(QStringLiteral("@id_Cat"), Value(category));
    cdsCCP.open();
    cdsCCFlt.open();
    if (category < 0) {
        // A new category has no stored row, so an empty one is appended for the editor to fill.
        cdsCCP.append();
    }
}

ModelCheck CRepCatModel::check() const {
    if (cdsCCP.findField(field::Name)->value().toString().trimmed().isEmpty())
        return ModelCheck::fail(NoNameCaption, NoName, field::Name);
    return ModelCheck::ok();
}

// A row added and left without a value, or a value cleared, is no value of the category.
void CRepCatModel::dropBlankValues() {
    const auto blank = [](const Value& v) { return v.isNull() || v.toString().trimmed().isEmpty(); };
    if (cdsCCFlt.state() == DataSetState::Insert && blank(cdsCCFlt.findField(field::ExtStr)->value()))
        cdsCCFlt.cancel();
    else if (cdsCCFlt.state() == DataSetState::Edit || cdsCCFlt.state() == DataSetState::Insert)
        cdsCCFlt.post();
    const int f = cdsCCFlt.fieldIndex(field::ExtStr);
    // Runs backwards so that a deletion does not shift rows still to be visited. Rows count from 0
    // but record numbers from 1: a blank row 1 is reached with setRecNo(2).
    for (int r = cdsCCFlt.visibleRowCount() - 1; r >= 0; --r)
        if (blank(cdsCCFlt.valueAt(r, f))) {
            cdsCCFlt.setRecNo(r + 1);
            cdsCCFlt.deleteRecord();
        }
}

qint64 CRepCatModel::save(qint64 report) {
    if (cdsCCP.state() == DataSetState::Edit || cdsCCP.state() == DataSetState::Insert)
        cdsCCP.post();
    ServerTransGuard trans(m_dm.rsCA);
    // A local copy: if the values are refused, m_id stays negative and the next attempt adds the
    // category anew.
    qint64 id = m_id;
    if (id < 0) {
        const QString name = cdsCCP.findField(field::Name)->value().toString().trimmed();
        id = m_dm.rsCA
                 ->call(names::method::CustRep_CatAdd, {Value(report), Value(name), Value(), Value(), Value(),
                                                        Value(), Value(), Value(true), Value(), Value()})
                 .toInt();
    } else if (!ApplyDataSet(cdsCCP, field::id_Rep, report, false)) {
        throw Error(SaveFailed);
    }
    dropBlankValues();
    // Comes after the category, because the values are written with its id, which a new category
    // gets only from the call above.
    if (!ApplyDataSet(cdsCCFlt, field::id_Cat, id, true))
        throw Error(SaveFailed);
    trans.Commit();
    m_id = id;
    return id;
}
