#pragma once

#include "costing/invreports/model/InvRepTable.h"

namespace ravel {
class ServerConnection;
}

/// The cost comparison table without its window: the orders of a period (or the one order it was opened
/// for), the loss marks and filters, and taking back the visa of an order's fact.
class InvRepListModel {
public:
    explicit InvRepListModel(ravel::ServerConnection& connection);

    /// The first read: the order the table is kept to (-1 every order) and the period.
    void open(qint64 order, const QDate& from, const QDate& to);
    /// Reads the period again, still kept to the order it was opened for, and stays on the current order.
    void refresh(const QDate& from, const QDate& to);

    InvRepTable& table() { return m_table; }
    const InvRepTable& table() const { return m_table; }
    ravel::ClientDataSet& rows() { return m_table.rows(); }

    /// A cell of a difference column drawn as a loss.
    bool lossAt(int visibleRow, int fieldIndex) const;

    /// "Редактировать" needs a row; "Развизировать" a row whose fact has not been sent on (its visa then
    /// stays, as in the order list).
    struct Enabled {
        bool edit = false;
        bool unvisa = false;
    };
    Enabled enabled() const;

    /// Takes back the visa of the current order's fact and reads again; false when the server kept it.
    bool unvisaFact(const QDate& from, const QDate& to);

    /// The export's title: the caption, then the period as "dd-MM-yyyy-dd-MM-yyyy".
    static QString exportTitle(const QString& caption, const QDate& from, const QDate& to);

    inline static const QString Caption = QStringLiteral("Сравнительная таблица по себестоимости");
    /// The server kept the visa (the fact was sent on meanwhile, or the right is missing).
    inline static const QString TxtUnvisaRefused = QStringLiteral("Визирование фактических данных не снято");

private:
    ravel::ServerConnection& m_connection;
    InvRepTable m_table;
};
