#pragma once

#include "costing/invreports/model/InvRepTable.h"

namespace ravel {
class ServerConnection;
}

/// The loss-making orders report without its window: the film and the cliché losses of the orders of a
/// period and their total, each negative (a loss is plan minus fact below zero).
class InvLossModel {
public:
    explicit InvLossModel(ravel::ServerConnection& connection);

    struct Sums {
        double film = 0;
        double cliche = 0;
        double total = 0;
    };
    /// Reads every order of the period and sums the losses the table's filters pick out; the rows are
    /// closed again after.
    Sums calculate(const QDate& from, const QDate& to);

    /// A sum as its edit shows it ("0,00").
    static QString text(double sum);

    inline static const QString Caption = QStringLiteral("Отчет по убыточным заказам");

private:
    InvRepTable m_table;
};
