#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QVector>
#include <utility>

namespace ravel::server {

class Database;

/// Stock of the wares an import writes, per ware and warehouse, for one call: read from the postings once
/// per place, then kept up to date from the postings of each operation written (the import computes them
/// from the values it stores, as v_PostWare would give them), so that the cost of an outgoing line and the
/// stock rule need no scan of a ware's whole history per line nor a reading of each operation's postings.
/// The operations may wait in the import's staging tables: what they post to a place not read yet is added
/// when it is read, until they are in op_Oper2 (flushed). It answers what WareFamily::stockOf and
/// WareStockRule would at the same moment.
class ImportStock {
public:
    ImportStock(Database& db, qint64 moment) : m_db(db), m_moment(moment) {}

    /// One posting of an operation to a warehouse: its quantity in base units (in positive) and value in
    /// ten-thousandths of the business currency, as v_PostWare gives them.
    struct Posting {
        qint64 goods = 0;
        qint64 place = 0;
        double qty = 0;
        double value_m4 = 0;
    };

    /// The average cost of one base unit at the place (stockOf's price), Null when there is none.
    Value price(qint64 goods, qint64 place);
    /// After an operation dated at the moment is written, its postings in line order: they move the places
    /// already read (a line going out at the average cost leaves the average as it was, so the lines of one
    /// operation share it), and every place the operation takes from must keep free stock (stock less what
    /// live reservations hold) of at least zero, else a ServerFault in WareStockRule's words.
    void written(const QVector<Posting>& postings);
    /// Reservations were written: what they hold is read again.
    void forgetHeld() { m_held.clear(); }
    /// The operations written so far are stored: a place read from now on finds their postings there.
    void flushed() { m_staged.clear(); }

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
    static void add(Entry& e, const Posting& posting);
    double held(const Place& p);

    Database& m_db;
    qint64 m_moment;
    QHash<Place, Entry> m_entries;
    QHash<Place, Entry> m_staged; // postings not yet stored, at places not read yet
    QHash<Place, double> m_held;
};

} // namespace ravel::server
