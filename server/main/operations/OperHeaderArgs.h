#pragma once

#include "common/OperHeaderFields.h"
#include "platform/data/DataPacket.h"

#include <QStringList>
#include <QVector>

namespace ravel::server {

struct Access;
class Database;
class Session;

/// The header values of "OP_OperAdd_v2" (from argument 0) and "OP_OperEdit_v2" (from argument 1), read
/// into the types of their columns; a value of the wrong kind is a server error naming its argument.
class OperHeaderArgs {
public:
    /// Arguments after the header: 45 extra-data values, then (edit only) the visa date, VAT, generated.
    static constexpr int HeaderCount = operheader::arg::HeaderCount;
    static constexpr int ExtraCount = operheader::arg::ExtraCount;

    OperHeaderArgs(Session& s, const QVector<Value>& args, int offset);

    /// op_Oper2 columns the header arguments set, in the order of values().
    static const QStringList& columns();
    const Row& values() const { return m_values; }
    Value value(const QString& column) const;
    void set(const QString& column, const Value& v);

    int kind() const { return m_kind; }
    qint64 business() const { return m_business; }
    bool generated() const { return m_generated; }

    /// Fills RateOper and RateSys left 0 or Null from the rates at the moment; RateInv from its currency.
    void fillRates(Database& db, qint64 moment);
    /// An edit of operation id: a rate whose currency differs from the stored one is dropped, so that
    /// fillRates gives the new currency's rate instead of the old one's that the editor carried.
    void dropRatesOfChangedCurrencies(Database& db, qint64 id);
    /// An operation moved to another moment: its four rates are those of its currencies there.
    static void rateAtMoment(Database& db, qint64 id, qint64 moment);
    /// Stores the extra-data values: an unassigned one keeps what is stored, Null clears it.
    void writeExtra(Database& db, qint64 id) const;

    /// The rows the ids of the header name must exist and lie in the operation's business (or be shared).
    static Access withRefs(const Access& access, int offset);

private:
    Row m_values;
    QVector<Value> m_extra; // Dig1..15, Str1..15, Date1..15 in storage types; Unassigned: keep
    int m_kind = 0;
    qint64 m_business = 0;
    bool m_generated = false;
};

} // namespace ravel::server
