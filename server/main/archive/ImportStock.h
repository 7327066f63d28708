#pragma once

#include "platform/data/Value.h"

#include <QHash>
#include <QVector>
#include <utility>

namespace ravel::server {

class Database;

/// Stock of the wares an import writes, per ware and warehouse, for one call. Each operation keeps its own
/// date, so the cost of an outgoing line is the average as of that date: a place's postings are read once,
/// ordered by date with running totals, and the import's own postings are kept beside them the same way,
/// so that the figures at any moment are two binary searches, with no scan of a ware's history per line
/// nor a reading of each operation's postings. The operations may wait in the import's staging tables:
/// what they post to a place not read yet is added when it is read, until they are in op_Oper2 (flushed).
/// It answers what WareFamily::stockOf and WareStockRule would at the same moment.
class ImportStock {
public:
    explicit ImportStock(Database& db) : m_db(db) {}

    /// One posting of an operation to a warehouse: its quantity in base units (in positive) and value in
    /// ten-thousandths of the business currency, as v_PostWare gives them.
    struct Posting {
        qint64 goods = 0;
        qint64 place = 0;
        double qty = 0;
        double value_m4 = 0;
    };

    /// The average cost of one base unit at the place as of moment (stockOf's price), Null when there is
    /// none.
    Value price(qint64 goods, qint64 place, qint64 moment);
    /// After an operation dated at moment is written, its postings in line order: every place the
    /// operation takes from must keep free stock (all its postings, whatever their date, less what live
    /// reservations hold) of at least zero, else a ServerFault in WareStockRule's words.
    void written(const QVector<Posting>& postings, qint64 moment);
    /// Reservations were written: what they hold is read again.
    void forgetHeld() { m_held.clear(); }
    /// The operations written so far are stored: a place read from now on finds their postings there.
    void flushed() { m_staged.clear(); }

    /// Postings of one place ordered by date (and, within a date, as written), with running totals.
    class Series {
    public:
        /// Adds a posting after those of the same or an earlier date.
        void add(qint64 moment, double qty, double value_m4);
        /// The totals of the postings dated up to moment, and the last incoming one among them.
        struct AsOf {
            double qty = 0, value_m4 = 0;
            qint64 lastMoment = 0;
            double lastQty = 0, lastValue_m4 = 0;
            bool hasLast = false;
        };
        AsOf asOf(qint64 moment) const;
        double total() const { return m_qtyRun.isEmpty() ? 0 : m_qtyRun.last(); }

    private:
        void rebuildFrom(qsizetype at);

        QVector<qint64> m_moments;
        QVector<double> m_qty, m_value;
        QVector<double> m_qtyRun, m_valueRun;
        QVector<qsizetype> m_lastIn; // the last incoming posting at or before each, -1 none
    };

private:
    using Place = std::pair<qint64, qint64>;
    struct Entry {
        Series stored; // read once, when the place is first asked
        Series mine;   // the import's postings not in stored
    };
    Entry& entry(const Place& p);
    double held(const Place& p);

    Database& m_db;
    QHash<Place, Entry> m_entries;
    QHash<Place, Series> m_staged; // postings not yet stored, at places not read yet
    QHash<Place, double> m_held;
};

} // namespace ravel::server
