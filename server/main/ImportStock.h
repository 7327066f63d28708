#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <utility>

namespace ravel::server {

class Database;

/// Stock of the wares an import writes, per ware and warehouse, for one call: read from the postings once
/// per place, then kept up to date from the postings of each operation written (v_PostWare by operation), so
/// that the cost of an outgoing line and the stock rule need no scan of a ware's whole history per line. It
/// answers what WareFamily::stockOf and WareStockRule would at the same moment.
class ImportStock {
public:
    ImportStock(Database& db, qint64 moment) : m_db(db), m_moment(moment) {}

    /// The average cost of one base unit at the place (stockOf's price), Null when there is none.
    Value price(qint64 goods, qint64 place);
    /// After an operation's lines are written: their postings move the places already read (a line going
    /// out at the average cost leaves the average as it was, so the lines of one operation share it), and
    /// every place the operation takes from must keep free stock (stock less what live reservations hold)
    /// of at least zero, else a ServerFault in WareStockRule's words.
    void written(qint64 id_Oper);
    /// Reservations were written: what they hold is read again.
    void forgetHeld() { m_held.clear(); }

private:
    struct Entry {
        double qtyAsOf = 0;  // postings up to the moment
        double valueAsOf = 0; // their value in ten-thousandths
        double qtyAll = 0;   // every posting
        double lastValue = 0, lastQty = 0; // the last incoming posting up to the moment
        bool hasLast = false;
    };
    using Place = std::pair<qint64, qint64>;
    Entry& entry(const Place& p);
    double held(const Place& p);

    Database& m_db;
    qint64 m_moment;
    QHash<Place, Entry> m_entries;
    QHash<Place, double> m_held;
};

} // namespace ravel::server
