/*
 * Turns a list of names into wares on the server: each name is trimmed, put to the server's check
 * and then added, all within one transaction. The category name lookup stands apart from that run
 * and uses the same connection. firstId receives a real id after the commit, so a refusal or an
 * error leaves it at -1.
 */
#include "catalogs/wares/model/WareMemoModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/net/ServerConnection.h"

#include <exception>

using namespace ravel;

std::optional<QString> WareMemoModel::categoryName(qint64 category) const {
    QVector<Value> args{Value(0), Value(category), Value()};
    if (!m_session.rsCA->call(names::method::CtgByID, args).toBool())
        return std::nullopt;
    return args[2].toString();
}

bool WareMemoModel::create(qint64 category, qint64 measure, const QStringList& names,
                           const std::function<void(int, int)>& progress, qint64& firstId) const {
    firstId = -1;
    qint64 first = -1;
    ServerTransGuard tr(m_session.rsCA);
    const Value sentCategory = category == names::id::UnverifiedWares ? Value() : Value(category);
    for (int i = 0; i < names.size(); ++i) {
        // Blank lines count too: for three names with the second one blank, the calls are (1, 3),
        // (2, 3) and (3, 3).
        if (progress)
            progress(i + 1, int(names.size()));
        const QString name = names.at(i).trimmed();
        if (name.isEmpty())
            continue;
        QVector<Value> check{Value(0), sentCategory, Value(name), Value()};
        if (m_session.rsCA->call(names::method::UN_Check_Ware, check).toInt() != 1)
            continue;
        QVector<Value> add{Value(0),     sentCategory,   Value(name), Value(), Value(),
                           Value(false), Value(measure), Value(),     Value(), Value(),
                           Value(),      Value(),        Value()};
        const qint64 id = m_session.rsCA->call(names::method::WareAdd, add).toInt();
        // Leaving without Commit also drops the wares added for earlier names.
        if (id == -1)
            return false;
        if (first == -1)
            first = id;
    }
    tr.Commit();
    firstId = first;
    return true;
}
