#pragma once

#include <QHash>
#include <QSet>
#include <QVector>
#include <QtGlobal>
#include <functional>

namespace ravel::server {

class Database;

/// A ware's movement over a period: what it held before the period, what came in and what went out in it
/// (both counted positive), in its base measure and at cost in the business currency (ten-thousandths).
struct MovFigures {
    double qtyOld = 0;
    double qtyIn = 0;
    double qtyOut = 0;
    qint64 sumOld_m4 = 0;
    qint64 sumIn_m4 = 0;
    qint64 sumOut_m4 = 0;

    double qty() const { return qtyOld + qtyIn - qtyOut; }
    qint64 sum_m4() const { return sumOld_m4 + sumIn_m4 - sumOut_m4; }
    bool isZero() const;
    MovFigures& operator+=(const MovFigures& o);
};

/// What live reservations hold of a ware at a warehouse: reserved, and of that issued by visaed shipments.
struct RezFigures {
    double reserved = 0;
    double issued = 0;
};

/// Sums the postings of v_PostWare (docs/SERVER_MODEL.md §2.2) by ware, read straight from the stored
/// operations and lines through the warehouse and counterparty indexes, one posting at a time, with the
/// view's signs and rounding: no GROUP BY and no query per ware.
class WareMovement {
public:
    /// Postings dated before from count as the opening; those up to to (inclusive) as the period's.
    WareMovement(qint64 from, qint64 to) : m_from(from), m_to(to) {}

    /// Limits the sums to these wares; none set: every ware.
    void keepWares(const QSet<qint64>& wares) { m_wares = wares, m_limited = true; }

    /// The stock postings of the warehouses: their own side of receipts, sales and openings, either side of
    /// a transfer.
    void addWarehouses(Database& db, const QVector<qint64>& warehouses);
    /// The ware lines exchanged with the counterparties (kind 1 settling with them), seen from the
    /// business's own place: what it received counts in, what it gave out.
    void addCounterparties(Database& db, const QVector<qint64>& counterparties);

    /// One posting of a place (a warehouse or a counterparty) dated up to `to`.
    using Visit = std::function<void(qint64 place, qint64 date, qint64 goods, double qty, qint64 sum_m4)>;
    /// The postings behind addWarehouses and addCounterparties. A few places of a business are read through
    /// their own indexes; most of a business's places in one pass over the business's operations by date,
    /// which reads each page once where a scan per place would read every page again.
    static void scanWarehouses(Database& db, const QVector<qint64>& warehouses, qint64 to,
                               const Visit& visit);
    static void scanCounterparties(Database& db, const QVector<qint64>& counterparties, qint64 to,
                                   const Visit& visit);

    const QHash<qint64, MovFigures>& byWare() const { return m_byWare; }

    /// Live reservations at the warehouse dated up to `to`, by ware.
    static QHash<qint64, RezFigures> reservations(Database& db, qint64 warehouse, qint64 to,
                                                  const QSet<qint64>* wares);

private:
    void post(qint64 date, qint64 goods, double qty, qint64 sum_m4);

    qint64 m_from;
    qint64 m_to;
    QSet<qint64> m_wares;
    bool m_limited = false;
    QHash<qint64, MovFigures> m_byWare;
};

} // namespace ravel::server
