/*
 * Works out which warehouse the window shows and whether its frame needs setting up again. The
 * opener's record is both input and output: a warehouse or business found here is written back
 * into it. A choice made in the window replaces the shown values but not the remembered frame
 * warehouse.
 */
#include "costing/movement/model/MovWHModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

bool MovWHModel::setParams(TParamBlnc& params, bool showEmpty, bool readOneObj) {
    m_showEmpty = showEmpty;
    if (!params.id_Warehouse.isNull()) {
        m_warehouse = params.id_Warehouse;
    } else if (readOneObj) {
        Value name, id, bsnName, bsn;
        if (m_dm.SingleWH(name, id, bsnName, bsn)) {
            params.id_Warehouse = id;
            m_warehouse = id;
        }
    }
    if (!params.id_Warehouse.isNull()) {
        QVector<Value> args{params.id_Warehouse, Value(), Value(), Value()};
        if (m_dm.rsCA->call(names::method::GetWH, args).toInt() == 1) {
            m_text = args[2].toString() + QLatin1Char('/') + args[1].toString();
            m_business = args[3];
            params.id_business = args[3];
        }
    }
    // No warehouse becomes -1, which differs from the initial 0, so the first call returns true
    // even without a warehouse and a repeat returns false.
    const qint64 wh = params.id_Warehouse.isNull() ? -1 : params.id_Warehouse.toInt();
    if (wh == m_frameWarehouse)
        return false;
    m_frameWarehouse = wh;
    return true;
}

void MovWHModel::choose(const Value& warehouse, const Value& business, const QString& text) {
    m_warehouse = warehouse;
    m_business = business;
    m_text = text;
}

TParamBlnc MovWHModel::advancedParams() const {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Warehouse = m_warehouse;
    p.id_business = m_business;
    return p;
}
