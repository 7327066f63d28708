/*
 * Decides which rows of an archive dataset may move and moves their operations to another date.
 * operations() and operationDate() both start from movableRows(), so the ids and the proposed day
 * rest on the same rows. move() takes the ids as given, without testing the rows again, and makes
 * one server call for each.
 */
#include "archive/model/OperReplModel.h"

#include "archive/model/ArcActionTexts.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

#include <QSet>

using namespace ravel;
namespace T = ArcActionTexts;

OperReplModel::OperReplModel(ServerConnection& server, const ClientDataSet& ds) : m_server(server), m_ds(ds) {}

QVector<int> OperReplModel::movableRows(int currentRow, const QVector<int>& rows) const {
    const int kind = m_ds.fieldIndex(QStringLiteral("OperVid"));
    const int blocked = m_ds.fieldIndex(QStringLiteral("Blocked"));
    // An inactive dataset counts as 0 rows, so no row passes the range test.
    const int count = m_ds.active() ? m_ds.visibleRowCount() : 0;
    const auto movable = [&](int row) {
        // The range test stands first because && stops at the first false: no value is read for a
        // row outside the dataset.
        return row >= 0 && row < count && m_ds.valueAt(row, kind).toInt() >= 0 &&
               !m_ds.valueAt(row, blocked).toBool();
    };
    QVector<int> out;
    // The rows the user chose, never a current row left outside the selection.
    for (int row : rows.isEmpty() ? QVector<int>{currentRow} : rows)
        if (movable(row))
            out.append(row);
    return out;
}

QList<qint64> OperReplModel::operations(int currentRow, const QVector<int>& rows) const {
    const int id = m_ds.fieldIndex(QStringLiteral("id_Oper"));
    QList<qint64> ids;
    QSet<qint64> seen;
    for (int row : movableRows(currentRow, rows)) {
        const qint64 oper = m_ds.valueAt(row, id).toInt();
        // Several rows may belong to one operation: ids 12, 12, 15 give 12, 15.
        if (!seen.contains(oper)) {
            seen.insert(oper);
            ids.append(oper);
        }
    }
    return ids;
}

QDate OperReplModel::operationDate(int currentRow, const QVector<int>& rows) const {
    const QVector<int> movable = movableRows(currentRow, rows);
    // With rows 4 and 2 selected and 4 blocked, the day comes from row 2. If nothing may move, the
    // current row is used, though it failed the test.
    const int row = movable.isEmpty() ? currentRow : movable.first();
    // The fallback row has not passed the range test, so it is checked here.
    if (row < 0 || !m_ds.active() || row >= m_ds.visibleRowCount())
        return {};
    const int field = m_ds.fieldIndex(QStringLiteral("DateCreate"));
    const Value day = field < 0 ? Value() : m_ds.valueAt(row, field);
    return day.isNull() ? QDate() : day.toDateTime().date();
}

void OperReplModel::move(const QList<qint64>& ids, const QDate& date) {
    // Both checks come before the transaction is opened.
    if (!date.isValid())
        throw Error(T::TxtReplNoDate);
    if (ids.isEmpty())
        throw Error(T::TxtReplRefused);
    ServerTransGuard trans(&m_server);
    const Value day(DateTime::fromQDate(date));
    for (int i = 0; i < ids.size(); ++i) {
        // Told before the call, so i is also the number of operations already done.
        if (progress)
            progress(i, ids.size());
        QVector<Value> args{Value(ids[i]), day};
        // A 0 for any operation ends the whole move: the throw skips Commit(), including for those
        // already called.
        if (m_server.call(QString(names::method::OP_ReplaceDate_CH), args).toInt() == 0)
            throw Error(T::TxtReplRefused);
    }
    trans.Commit();
}
