/*
 * Wraps a group of server calls in one transaction and provides the helpers that send datasets and
 * describe their changes. The constructor begins the transaction, the caller sends its data, and
 * commit() closes it; leaving the scope earlier, by a return or an exception, rolls it back.
 * m_open is the only state that decides between the two. The static helpers do not touch that
 * state, so applyStamped is covered by the transaction only while such an object is alive.
 */
#include "catalogs/CaServerTransaction.h"

#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"

using ravel::Value;
namespace names = ravel::names;

CaServerTransaction::CaServerTransaction(ravel::SocketConnection* connection) : m_connection(connection) {
    m_connection->call(names::method::BeginTruns);
    // Reached only when the begin call returned. If it throws, the object was never constructed
    // and no rollback is sent.
    m_open = true;
}

CaServerTransaction::~CaServerTransaction() {
    if (!m_open)
        return;
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
        m_connection->call(names::method::RollbackTrans);
    } catch (const std::exception&) {
        // A lost connection rolls the transaction back on the server anyway.
    }
}

void CaServerTransaction::commit() {
    m_connection->call(names::method::CommitTrans);
    // Cleared after the call, so that a commit that throws still leads to a rollback in the
    // destructor.
    m_open = false;
}

bool CaServerTransaction::applyStamped(ravel::ClientDataSet& ds, const QString& keyField,
                                       const Value& keyValue) {
    // Completes a pending edit first, so that changeCount() below includes it. It stands outside
    // the try: an error here reaches the caller as an exception, not as false.
    ds.checkBrowseMode();
    if (ds.changeCount() == 0)
        return true;
    try {
        // Rows hidden by a filter must be stamped too, or they would be sent without their owner.
        ds.setFiltered(false);
        if (!keyField.isEmpty()) {
            ravel::ControlsDisabler quiet(ds);
            ravel::Field* key = ds.fieldByName(keyField);
            for (ds.first(); !ds.eof(); ds.next()) {
                // Rows that already carry the key are skipped, so stamping adds no needless
                // updates to the change log.
                if (key->value() == keyValue)
                    continue;
                ds.edit();
                key->setValue(keyValue);
                ds.post();
            }
        }
        // Zero is the number of errors tolerated, and any reported error makes the result false.
        return ds.applyUpdates(0) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Only the placeholder, booleans and plain texts take the quotation marks; numbers stay bare even
// when quoted is true.
QString CaServerTransaction::valueText(const Value& v, bool quoted) {
    const QString q = quoted ? QStringLiteral("\"") : QString();
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return q + QStringLiteral("не задано") + q;
    switch (v.kind()) {
    case Value::Kind::Boolean:
        return q + (v.asBool() ? QStringLiteral("Да") : QStringLiteral("Нет")) + q;
    case Value::Kind::Integer:
        return QString::number(v.asInt());
    case Value::Kind::Float:
    case Value::Kind::Currency: {
        // Two decimals, then trailing zeros go: 12.50 becomes "12.5", and 100.00 becomes "100."
        // and then "100". The point stops the loop before the zeros of the whole part.
        QString t = QString::number(v.toDouble(), 'f', 2);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        return t;
    }
    default:
        return q + v.toString().trimmed() + q;
    }
}

void CaServerTransaction::changeLine(const Value& oldValue, const Value& newValue, const QString& caption,
                                     QStringList& list, bool showValues) {
    if (oldValue.toString().trimmed() == newValue.toString().trimmed())
        return;
    QString line = QStringLiteral("изменено ") + caption;
    if (showValues)
        line += QStringLiteral(": ") + valueText(oldValue, true) + QStringLiteral(" -> ") +
                valueText(newValue, true);
    list << line;
}

void CaServerTransaction::logFieldChange(ravel::ClientDataSet& ds, const QString& field,
                                         const QString& caption, QStringList& list, bool showValues) {
    if (!ds.active() || ds.changeCount() == 0)
        return;
    // A field the dataset does not have is skipped silently, so one list of fields can serve
    // differing datasets.
    ravel::Field* f = ds.findField(field);
    if (!f)
        return;
    changeLine(f->oldValue(), f->value(), caption, list, showValues);
}
