#pragma once

#include "platform/data/Value.h"
#include "server/db/Statement.h"

#include <QHash>
#include <QPair>
#include <QString>

namespace ravel::server {

class Database;
class Session;

/// The ware operation a taken row of the outside warehouse program's report makes: a receipt from or a
/// shipment to a counterparty, a transfer between two warehouses, stock coming in or going out at one
/// warehouse, a revision's stock correction, or a sale. Written as the ware editor's lines are: the history
/// row, the line's cost, and the stock rule, which refuses a row that would take a warehouse below zero.
/// One writer serves the rows of one request of one business: what they share is read once. Every rule
/// is judged before anything of the row is written, so a refused row needs no savepoint to leave nothing:
/// the free stock of each place (stock less what reservations hold) is read once per request and moved by
/// the rows the writer stores, as v_PostWare posts them.
class ReportRowOper {
public:
    struct Spec {
        Value session;
        Value goods;
        Value warehouse;      // the row's own place
        Value otherWarehouse; // a transfer's other side
        Value counterparty;
        double amount = 0; // positive comes into the warehouse
        Value price;       // per unit; Null leaves the cost to the server
        qint64 moment = 0;
        QString doc, comment;
        bool sale = false;
    };
    struct Made {
        qint64 id = 0;   // 0: nothing to write (no quantity)
        QString refusal; // why nothing was written, when it was refused
    };

    ReportRowOper(Session& s, qint64 business);

    /// Writes the operation in the caller's transaction, or nothing when a closed day or the stock rule
    /// refuses it (the refusal in their words).
    Made create(const Spec& spec);
    /// What a revision's counted stock differs by from the stock at its moment (base units).
    double correction(const Spec& spec, double counted);

private:
    bool blocked(qint64 moment);
    Value rate(qint64 moment);
    Value reprOf(const Value& counterparty);
    Value measureOf(const Value& goods);
    // The stock of the ware at the warehouse as this request's writes left it; what reservations hold
    // there is read with it into m_held.
    double& stockAt(qint64 goods, qint64 warehouse);

    Session& m_s;
    Database& m_db;
    qint64 m_business;
    Value m_currency;
    Statement m_insertOper, m_insertLine;
    QHash<qint64, bool> m_blocked;
    QHash<qint64, Value> m_rates, m_reprs, m_measures;
    QHash<QPair<qint64, qint64>, double> m_stock, m_held;
};

} // namespace ravel::server
