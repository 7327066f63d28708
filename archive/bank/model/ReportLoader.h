#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class ReportTable;
namespace ravel {
class ServerConnection;
}

/// Sends the cleaned rows of a warehouse program report to the server within one import session: movement
/// rows, revision rows and "Марочный" sales rows, in batches of a few hundred rows a request ("SH_AddItems");
/// the server makes each taken row's operation. A whole load is one server transaction: a cell that cannot
/// be read or a server error leaves nothing of it behind; a row the server refuses is counted with its
/// reason.
class ReportLoader {
public:
    enum class Kind { Movement, Revision, SalesCards, SalesCash };

    struct Totals {
        double kitchenAmount = 0, kitchenSum = 0, otherAmount = 0, otherSum = 0;
        /// Kitchen rows are those whose warehouse (or counterparty) text holds "кухня" in any case.
        void add(const QString& text, double amount, double price);
    };
    struct Refusal {
        int recNo = 0; // the row's place in the sheet
        QString reason;
    };
    struct Result {
        qint64 session = -1; // -1 when no row was sent
        int mode = 2;        // the report's mode
        int sent = 0;
        int loaded = 0;
        QVector<Refusal> refused;
        Totals totals;
    };

    ReportLoader(ravel::ServerConnection& server, const ReportTable& table, const ravel::Value& business,
                 int modeFlag);

    /// (row, count) while loading.
    std::function<void(int, int)> progress;

    Result load(Kind kind);

    /// A group row's text split into the ware's name and code; a text without " (" keeps the previous ones.
    static void splitNameAndCode(const QString& text, QString& name, QString& code);
    /// The reason of a refusal answer of a load method.
    static QString refusalText(int answer);

private:
    void loadMovement(Result& r);
    void loadRevision(Result& r);
    void loadSales(Result& r, const QString& kindWord);
    double number(int row, const QString& field) const;
    ravel::DateTime dateOf(int row, const QString& text) const;
    void ensureSession(Result& r, bool revision, const QString& caption);
    /// Queues a row for the server; a full batch goes at once, the rest with flush().
    void send(Result& r, int row, ravel::Row cells);
    void flush(Result& r);

    ravel::ServerConnection& m_server;
    const ReportTable& m_table;
    ravel::Value m_business;
    int m_mode;
    int m_kindNo = 0;
    QVector<ravel::Row> m_batch; // rows not sent yet
    QVector<int> m_batchRows;    // their places in the table
};
