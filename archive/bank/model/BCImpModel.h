#pragma once

#include "archive/bank/model/ReportLoader.h"
#include "archive/bank/readers/ReportTable.h"
#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

/// The warehouse program report import without a window: the report last parsed, its loads, and the
/// session report read back from the server.
class BCImpModel {
public:
    using Kind = ReportLoader::Kind;

    explicit BCImpModel(ravel::ServerConnection& server);

    ravel::Value business = -1;
    bool reconcile = false; // "Режим сверки": rows are checked and kept, nothing is created

    /// Reads the file of a report kind and strips its print headers, totals and empty parts.
    void parse(Kind kind, const QString& path);
    const ReportTable& table() const { return m_table; }

    /// Sends the rows parsed last; then opens the session's report.
    ReportLoader::Result load(Kind kind);

    ravel::ClientDataSet cdsSelRep; // comparison of totals
    ravel::ClientDataSet cdsBCRep;  // rows not taken and why
    void openReport(const ReportLoader::Result& r);

    /// One warehouse's totals of the comparison: in the base (the rows taken) and in the file.
    struct Reconciliation {
        QString warehouse;
        double baseAmount = 0;
        double fileAmount = 0;
        double baseSum = 0;
        double fileSum = 0;
        double amountDifference() const { return baseAmount - fileAmount; }
        double sumDifference() const { return baseSum - fileSum; }
    };
    /// The comparison openReport read, a row per warehouse in the server's order.
    QVector<Reconciliation> reconciliation() const;

    /// The report kind's key fields and the four texts of its lines to strip.
    static void cleaningOf(Kind kind, QString& key1, QString& key2, QStringList& texts);

    std::function<void(int, int)> progress;

private:
    ravel::ServerConnection& m_server;
    ReportTable m_table;
};
