/*
 * Reads a business's parameters and writes them back through one server method, whose last
 * argument is the place in the order. edit sends Null there, while saveOrder sends positions.
 */
#include "catalogs/dictionaries/model/ExtDataModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void ExtDataModel::bind(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsExtDataDict);
}

void ExtDataModel::open(ClientDataSet& list, const Value& business) const {
    list.setParam(QStringLiteral("@id_business"), business);
    // Null puts no restriction on visibility, so hidden parameters are listed too.
    list.setParam(QStringLiteral("@Visible"), Value());
    list.open();
}

// Only the answer 1 counts as success.
bool ExtDataModel::edit(const TEDP& param, const Value& business, bool visible) const {
    const Value answer = m_session.rsCA->call(
        names::method::OP_Oper_ExtDataNamesEdit,
        {param.id, business, param.type, param.number, param.name, visible, param.passedOn, Value()});
    return answer.toInt() == 1;
}

QVector<TEDP> ExtDataModel::visibleParams(const Value& business) const {
    // A local data set keeps this query away from the list bound to the frame and its cursor.
    ClientDataSet ds;
    ds.setProvider(m_session.rsCA, names::provider::dsExtDataDict);
    ds.setParam(QStringLiteral("@id_business"), business);
    ds.setParam(QStringLiteral("@Visible"), true);
    ds.open();
    QVector<TEDP> params;
    for (ds.first(); !ds.eof(); ds.next()) {
        auto value = [&ds](const char* name) { return ds.fieldByName(QLatin1String(name))->value(); };
        params.append({value("id_Oper_ExtDataNames").toInt(), static_cast<int>(value("Type").toInt()),
                       static_cast<int>(value("NumPrm").toInt()), value("ParName").toString(),
                       value("NeedSend").toBool()});
    }
    return params;
}

bool ExtDataModel::saveOrder(const Value& business, const QVector<TEDP>& inOrder) const {
    // The places only make sense together, so they are stored in one transaction.
    ServerTransGuard trans(m_session.rsCA);
    for (int i = 0; i < inOrder.size(); ++i) {
        const TEDP& p = inOrder[i];
        // Places count from 0: for three parameters 0, 1 and 2 are sent. Visibility is sent as
        // true, so a hidden parameter passed in would become visible.
        const Value answer =
            m_session.rsCA->call(names::method::OP_Oper_ExtDataNamesEdit,
                                 {p.id, business, p.type, p.number, p.name, true, p.passedOn, i});
        if (answer.toInt() != 1) {
            // One refusal undoes the places already sent and skips the rest.
            trans.Rollback();
            return false;
        }
    }
    // Also reached with an empty list, which commits without any call and answers true.
    trans.Commit();
    return true;
}
