#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QString>

namespace ravel::server {

class Database;

/// The objects an imported file names, in the business it is imported into, by folded name, each name
/// looked up once per call. An account, warehouse, manufacture, counterparty, representative, ware or ware
/// category the business does not have yet is created awaiting approval (ID_Main Null), inside the import's
/// transaction, so that a refused import leaves none behind; the approval window lists them afterwards.
/// Currencies, distributions and measures are never made up: an unknown one is a ServerFault naming it.
class ImportNames {
public:
    ImportNames(Database& db, qint64 business);

    enum Place { Account, Warehouse, Manufacture };
    Value place(Place kind, const QString& name);
    Value currency(const QString& name);
    Value formalDistrib(const QString& name);
    Value funcDistrib(const QString& name);

    struct Party {
        Value repr;
        Value counterparty;
    };
    /// The representative by name (its counterparty comes with it); a new one belongs to the counterparty
    /// named beside it, when there is one.
    Party representative(const QString& name, const QString& counterpartyName);
    /// A counterparty named alone; a new one gets a representative of its name, through which it is approved.
    Value counterparty(const QString& name);

    struct Ware {
        Value goods;
        Value measure; // of the line
        Value koef;    // base units of the ware's measure in one unit of the line's measure; Null = 1
    };
    Ware ware(const QString& name, const QString& category, const QString& measureName);
    /// As ware(), for a ware the business must already have: a missing one is a ServerFault naming it.
    Ware knownWare(const QString& name, const QString& category, const QString& measureName);

    /// Objects created by this call.
    int created() const { return m_created; }

private:
    Value find(const QString& sql, const QString& key, std::initializer_list<Value> args);
    Value createdId();
    Value counterpartyOrNew(const QString& name, bool withRepr);
    Value measureByName(const QString& name);
    Ware wareOf(const QString& name, const QString& category, const QString& measureName, bool create);

    Database& m_db;
    qint64 m_business;
    QHash<QString, Value> m_cache; // kind + '\n' + folded name (+ more keys) -> id
    QHash<QString, Ware> m_wares;
    int m_created = 0;
};

} // namespace ravel::server
