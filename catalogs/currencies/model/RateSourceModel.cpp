/*
 * Lists, reads, stores and deletes the rate sources on the session's connection. load and save go
 * by the id within the RateSource: load fills the rest of the record from it, and save adds a
 * source when it is -1 and edits otherwise.
 */
#include "catalogs/currencies/model/RateSourceModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void RateSourceModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsURLList);
}

void RateSourceModel::load(RateSource& source) const {
    ClientDataSet ds;
    ds.setProvider(m_session.rsCA, names::provider::dsURLProp);
    ds.setParam(QStringLiteral("@id_Url"), source.id);
    ds.open();
    auto num = [&ds](const char* f) {
        return static_cast<int>(ds.fieldByName(QLatin1String(f))->asInteger());
    };
    // Without a row the fields are not read at all; texts become empty and numbers 0, overwriting
    // what the record held before.
    const bool row = !ds.isEmpty();
    source.name = row ? ds.fieldByName(QStringLiteral("Name"))->asString() : QString();
    source.urlTemplate = row ? ds.fieldByName(QStringLiteral("URL"))->asString() : QString();
    source.table = row ? num("UseTable") : 0;
    // The order name, ISO, code, pieces, rate is also the order in which save passes cols[0] to
    // cols[4], so both must change together.
    source.cols = {row ? num("ColName") : 0, row ? num("ColISO") : 0, row ? num("ColCode") : 0,
                   row ? num("ColPieces") : 0, row ? num("ColRate") : 0};
}

bool RateSourceModel::save(RateSource& source) const {
    ServerTransGuard trans(m_session.rsCA);
    QVector<Value> args{source.name,    source.urlTemplate, source.table,   source.cols[0],
                        source.cols[1], source.cols[2],     source.cols[3], source.cols[4]};
    if (source.id == -1) {
        const Value id = m_session.rsCA->call(names::method::Crn_URLAdd, args);
        if (id.toInt() == -1)
            return false;
        trans.Commit();
        // Set after the commit, so a record whose add failed keeps -1 and can be saved again as
        // new.
        source.id = static_cast<int>(id.toInt());
        return true;
    }
    args.prepend(source.id);
    if (m_session.rsCA->call(names::method::Crn_URLEdit, args).toInt() != 1)
        return false;
    trans.Commit();
    return true;
}

bool RateSourceModel::remove(const Value& id) const {
    QVector<Value> args{id};
    return m_session.rsCA->call(names::method::Crn_URLDel, args).toInt() > 0;
}
