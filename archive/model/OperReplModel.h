#pragma once

#include <QDate>
#include <QList>
#include <QVector>
#include <functional>

namespace ravel {
class ClientDataSet;
class ServerConnection;
}

/// Moving operations of an archive grid to another date, without a window: which operations move and the
/// move itself, all of them in one server transaction or none.
class OperReplModel {
public:
    OperReplModel(ravel::ServerConnection& server, const ravel::ClientDataSet& ds);

    /// Position i (0-based) of n while moving.
    std::function<void(int i, int n)> progress;

    /// The operations of the selected rows (visible rows, 0-based), or of the current row when none is
    /// selected, that may move: kinds 0 and above in open days; each once, in the order of the rows.
    QList<qint64> operations(int currentRow, const QVector<int>& rows) const;
    /// The day of the first operation that moves, else of the current row; invalid without a row.
    QDate operationDate(int currentRow, const QVector<int>& rows) const;
    /// Moves every operation to the date; throws "Перенос невозможен!!!" when the server refuses one or none
    /// is given, and a message when no date is given; then nothing has moved.
    void move(const QList<qint64>& ids, const QDate& date);

private:
    /// The rows whose operations may move: the selected ones, else the current one.
    QVector<int> movableRows(int currentRow, const QVector<int>& rows) const;

    ravel::ServerConnection& m_server;
    const ravel::ClientDataSet& m_ds;
};
