#pragma once

#include <QString>
#include <QVector>
#include <array>

namespace ravel {
class ServerConnection;
}

/// The eight tariffs of the costing without the dialog: read for a business, written together.
class InvDictModel {
public:
    struct Tariff {
        int code;
        const char* objectName; // the edit's name
        QString label;
        int decimals; // staples and tapes are priced per unit of product and keep up to 12
    };
    static const std::array<Tariff, 8>& tariffs();

    explicit InvDictModel(ravel::ServerConnection& connection) : m_connection(connection) {}

    /// Reads each tariff of the business; one the server does not know is 0.
    void load(qint64 business);
    double value(int index) const { return m_values.at(index); }
    void setValue(int index, double v) { m_values[index] = v; }

    /// Writes all eight in one server transaction, so that a failure halfway leaves the old tariffs.
    void save();

    inline static const QString Caption = QStringLiteral("Справочник");

private:
    ravel::ServerConnection& m_connection;
    QVector<double> m_values = QVector<double>(8, 0.0);
};
