#pragma once

#include "costing/movement/model/MovRules.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <exception>

class DataModule;

/// The goods movement of one warehouse over a period without its window: the tree rows of "dsMovGoods"
/// with their filters and the remaining reserve, and the operations of the focused ware ("dsArcWare"),
/// read once the focus has rested for the debounce interval.
class MovGoodsModel : public QObject {
    Q_OBJECT
public:
    explicit MovGoodsModel(DataModule& dm, QObject* parent = nullptr);

    /// The period of the next read: of the tree, and of the focused ware's operations, which follow the
    /// dates on screen even before the tree is read again.
    void setPeriod(const QDate& from, const QDate& to);
    QDate dateFrom() const { return m_from; }
    QDate dateTo() const { return m_to; }
    /// Reads the tree for the warehouse (nothing without one) over the period; keeps the three for reloads.
    /// The operations are closed first.
    void load(const ravel::Value& warehouse, const ravel::Value& business, bool showEmpty);
    /// The tree again for what was kept.
    void reload() { load(m_warehouse, m_business, m_showEmpty); }
    const ravel::Value& warehouse() const { return m_warehouse; }
    const ravel::Value& business() const { return m_business; }
    bool showEmpty() const { return m_showEmpty; }

    /// Filtering is on while a box is ticked.
    void setFilters(const MovFilters& filters);
    const MovFilters& filters() const { return m_filters; }

    /// The focused row changed: none (`hasRow` false), a category (Null ware) or a ware. The operations are
    /// read once no further change came within the interval.
    void focusChanged(bool hasRow, const ravel::Value& ware);
    void setOpersDelay(int ms) { m_timer.setInterval(ms); }
    int opersDelay() const { return m_timer.interval(); }
    bool opersPending() const { return m_timer.isActive(); }
    /// Stops a pending read (a reload's own focus changes are not the user's).
    void cancelPendingOpers() { m_timer.stop(); }
    /// Reads the operations of the focused row now: closed for none or a category.
    void loadWareOpers();
    bool hasOpers() const { return cdsArcWare.active() && !cdsArcWare.isEmpty(); }

    ravel::ClientDataSet& rows() { return cdsMovGoods; }
    ravel::ClientDataSet& opers() { return cdsArcWare; }

Q_SIGNALS:
    /// The operations were read or closed: the export follows hasOpers().
    void opersChanged();
    /// The operations' read the focus asked for failed on its own timer: the window shows why, as a
    /// command's refusal is shown (nothing may unwind through the timer's signal).
    void wareOpersFailed(std::exception_ptr error);

private:
    ravel::Value m_warehouse;
    ravel::Value m_business;
    bool m_showEmpty = true;
    QDate m_from;
    QDate m_to;
    MovFilters m_filters;
    bool m_focusedRow = false;
    ravel::Value m_focusedWare;
    QTimer m_timer;
    ravel::ClientDataSet cdsMovGoods;
    ravel::ClientDataSet cdsArcWare;
};
