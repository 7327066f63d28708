#pragma once

#include "platform/data/ClientDataSet.h"

#include <QtTest>
#include <functional>

namespace ravel::test {

/// Rows of a small ledger: id, Name, Amount (currency), Dt, Price (float), Active.
inline DataPacket ledgerPacket() {
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FieldKey},
                {QStringLiteral("Name"), FieldType::String, 50, 0},
                {QStringLiteral("Amount"), FieldType::Currency, 0, 0},
                {QStringLiteral("Dt"), FieldType::DateTime, 0, 0},
                {QStringLiteral("Price"), FieldType::Float, 0, 0},
                {QStringLiteral("Active"), FieldType::Boolean, 0, 0}};
    auto row = [](int id, const char* name, Value amount, Value dt, Value price, Value active) {
        return Row{Value(id), name ? Value(QString::fromUtf8(name)) : Value(), amount, dt, price, active};
    };
    p.rows = {
        row(1, "apple", Value(Currency{125000}), Value(DateTime::fromDate(2024, 1, 15)), Value(2.0),
            Value(true)),
        row(2, "Banana", Value(Currency{-30000}), Value(DateTime::fromDate(2024, 2, 1, 10, 30)), Value(1.995),
            Value(false)),
        row(3, "cherry", Value(), Value(DateTime::fromDate(2023, 12, 31)), Value(2.005), Value(true)),
        row(4, "Апельсин", Value(Currency{10000}), Value(), Value(2.0051), Value()),
        row(5, "it's", Value(Currency{0}), Value(DateTime::fromDate(2024, 1, 15, 23, 59)), Value(),
            Value(false)),
        row(6, nullptr, Value(Currency{500}), Value(DateTime::fromDate(2024, 3, 1)), Value(-1.5),
            Value(true)),
    };
    return p;
}

/// Answers opens with a packet and applies change packets the way the server does: all or nothing,
/// inserted rows get the next id.
class FakeProvider : public DataProvider {
public:
    DataPacket packet = ledgerPacket();
    int opens = 0;
    QVector<ChangePacket> received;
    Params lastParams;
    QVector<ApplyResult::RowError> refuse; // answered instead of storing
    qint64 nextId = 100;
    bool keysAlone =
        false; // a new row is answered by its key alone, as the server answers one stored as sent

    DataPacket openProvider(const QString&, Params& params) override {
        ++opens;
        lastParams = params;
        return packet;
    }

    ApplyResult applyUpdates(const QString&, const Params& params, const ChangePacket& changes) override {
        lastParams = params;
        received.push_back(changes);
        ApplyResult r;
        if (!refuse.isEmpty()) {
            r.errors = refuse;
            return r;
        }
        for (const RowChange& c : changes.changes) {
            if (c.kind == RowChange::Kind::Delete) {
                r.applied.push_back(Row());
                continue;
            }
            Row stored = c.newValues;
            if (c.kind == RowChange::Kind::Insert && stored[0].isNull() && keysAlone) {
                r.keys.resize(changes.changes.size());
                r.keys[r.applied.size()] = nextId++;
                r.keyField = 0;
                r.applied.push_back(Row());
                continue;
            }
            if (c.kind == RowChange::Kind::Insert && stored[0].isNull()) {
                const Value id(nextId++);
                stored[0] = id;
            }
            r.applied.push_back(stored);
        }
        return r;
    }
};

/// Ids of the visible rows in cursor order.
inline QList<int> ids(ClientDataSet& ds, const QString& field = QStringLiteral("id")) {
    QList<int> out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        out << static_cast<int>(ds.valueAt(r, f).toInt());
    return out;
}

} // namespace ravel::test
