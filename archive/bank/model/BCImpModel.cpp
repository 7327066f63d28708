/*
 * Holds one cleaned report table between parsing and loading, and two server datasets that
 * describe the last load. parse replaces the table, load sends it through a ReportLoader and then
 * opens both datasets for the session it returned, and reconciliation turns the first of them into
 * plain rows for display.
 */
#include "archive/bank/model/BCImpModel.h"

#include "common/Names.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

// Only the providers are set here; the datasets stay closed until a load supplies a session. The
// server is kept by reference and must outlive the model.
BCImpModel::BCImpModel(ServerConnection& server) : m_server(server) {
    cdsSelRep.setProvider(&server, names::provider::dsSelRep);
    cdsBCRep.setProvider(&server, names::provider::dspBCRep);
}

// Chooses the two key columns and the row texts that parse uses for cleaning. Both sales reports
// share one layout. There is no default branch, so a new kind needs its own case or the outputs
// stay as passed in.
void BCImpModel::cleaningOf(Kind kind, QString& key1, QString& key2, QStringList& texts) {
    switch (kind) {
    case Kind::Movement:
        key1 = QStringLiteral("Col_D");
        key2 = QStringLiteral("Col_E");
        texts = {QStringLiteral("с/вyy"), QStringLiteral("Колич."), QStringLiteral("Итого:"),
                 QStringLiteral("екнруыипк")};
        break;
    case Kind::Revision:
        key1 = QStringLiteral("Col_B");
        key2 = QStringLiteral("Col_C");
        texts = {QStringLiteral("Товар"), QStringLiteral("Код"), QStringLiteral("Итого по группе"),
                 QStringLiteral("Итого")};
        break;
    case Kind::SalesCards:
    case Kind::SalesCash:
        key1 = QStringLiteral("Col_B");
        key2 = QStringLiteral("Col_D");
        texts = {QStringLiteral("Наименование"), QStringLiteral("Порча продуктов"),
                 QStringLiteral("Итого по группе"), QStringLiteral("Итого")};
        break;
    }
}

// Works on a local table and moves it into place last, so an exception leaves the previous table
// whole.
void BCImpModel::parse(Kind kind, const QString& path) {
    ReportTable table;
    table.read(path);
    QString key1, key2;
    QStringList texts;
    cleaningOf(kind, key1, key2, texts);
    table.dropEmptyRowsAndColumns(key1, key2);
    table.dropReportRows(texts);
    m_table = std::move(table);
}

// If the loader throws, openReport is not reached and the datasets still show the previous
// session.
ReportLoader::Result BCImpModel::load(Kind kind) {
    ReportLoader loader(m_server, m_table, business, reconcile ? 0 : 1);
    loader.progress = progress;
    const ReportLoader::Result r = loader.load(kind);
    openReport(r);
    return r;
}

// Closes each dataset before changing its parameters, so that open() fetches the new session's
// rows. The kitchen totals go to the WH1 parameters, the others to WH2.
void BCImpModel::openReport(const ReportLoader::Result& r) {
    cdsSelRep.close();
    cdsSelRep.setParam(QStringLiteral("@id_Session"), r.session);
    cdsSelRep.setParam(QStringLiteral("@Mode"), r.mode);
    cdsSelRep.setParam(QStringLiteral("@WH1_Amount"), r.totals.kitchenAmount);
    cdsSelRep.setParam(QStringLiteral("@WH1_Summ"), r.totals.kitchenSum);
    cdsSelRep.setParam(QStringLiteral("@WH2_Amount"), r.totals.otherAmount);
    cdsSelRep.setParam(QStringLiteral("@WH2_Summ"), r.totals.otherSum);
    cdsSelRep.open();
    cdsBCRep.close();
    cdsBCRep.setParam(QStringLiteral("@id_Session"), r.session);
    cdsBCRep.open();
}

// Reads by row and column index, so the dataset's cursor stays put. Before the first load the
// dataset is closed and the result is empty.
QVector<BCImpModel::Reconciliation> BCImpModel::reconciliation() const {
    QVector<Reconciliation> rows;
    if (!cdsSelRep.active())
        return rows;
    const auto column = [this](const char* name) { return cdsSelRep.fieldIndex(QString::fromLatin1(name)); };
    const int warehouse = column("WHName"), baseAmount = column("TotalAmount"),
              fileAmount = column("AmountFile"), baseSum = column("TotalSum"), fileSum = column("TotalFile");
    for (int r = 0; r < cdsSelRep.visibleRowCount(); ++r)
        rows.append({cdsSelRep.valueAt(r, warehouse).toString(), cdsSelRep.valueAt(r, baseAmount).toDouble(),
                     cdsSelRep.valueAt(r, fileAmount).toDouble(), cdsSelRep.valueAt(r, baseSum).toDouble(),
                     cdsSelRep.valueAt(r, fileSum).toDouble()});
    return rows;
}
