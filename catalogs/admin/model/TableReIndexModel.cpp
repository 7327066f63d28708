/*
 * Holds the table list of the reindex window and runs the server's measuring and rebuilding for
 * one row at a time. The constructor opens the list, fill adds the rows, measureCurrent or
 * toggleMark sets the marks, and reindexCurrent acts on them. Both server passes work on the
 * current record, so the caller moves the cursor.
 */
#include "catalogs/admin/model/TableReIndexModel.h"

#include "common/Names.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// The first text of a pair is the name sent to the server, the second the caption shown to the
// user.
const char* const ReIndexedTables[][2] = {
    {"op_Oper2", "Операции"},
    {"op_OperWare", "Операции - перечень товаров"},
    {"PL_Goods", "Товары"},
    {"PL_ctg_Goods", "Категории товаров"},
    {"CA_Repr", "Представители"},
    {"CA_ContrAgent", "Контрагенты"},
    {"Acc_Acc", "Счета"},
    {"WH_WareHouse", "Склады"},
    {"MN_Manufact", "Производства"},
};

const QString FTableName = QStringLiteral("TableName");
const QString FCheck = QStringLiteral("Check");

} // namespace

TableReIndexModel::TableReIndexModel(ServerConnection& server) : m_server(server) {
    m_tables.addField(FTableName, FieldType::String, 255);
    m_tables.addField(QStringLiteral("ScanDensity"), FieldType::Float);
    m_tables.addField(FCheck, FieldType::Boolean);
    m_tables.addField(QStringLiteral("TableDescr"), FieldType::String, 255);
    m_tables.createDataSet();
}

// Rows are appended without clearing, so a second call would list the tables twice.
void TableReIndexModel::fill() {
    for (const auto& t : ReIndexedTables) {
        m_tables.append();
        m_tables.fieldByName(FTableName)->setValue(QString::fromLatin1(t[0]));
        m_tables.fieldByName(QStringLiteral("TableDescr"))->setValue(QString::fromUtf8(t[1]));
        m_tables.fieldByName(FCheck)->setValue(false);
        m_tables.post();
    }
}

void TableReIndexModel::measureCurrent() {
    m_tables.edit();
    try {
        const Value answer =
            m_server.call(names::method::SHOWCONTIG, {m_tables.fieldByName(FTableName)->value()});
        // An answer of 999975 gives 25 and marks the table; 1000000 gives 0 and leaves it
        // unmarked.
        const double density = 1000000.0 - answer.toDouble();
        m_tables.fieldByName(QStringLiteral("ScanDensity"))->setValue(density);
        m_tables.fieldByName(FCheck)->setValue(density > 0);
    } catch (...) {
        // Ends the edit begun above before the error goes on, so the record is not left in edit
        // state; when the call itself failed, the row keeps its former values.
        m_tables.post();
        throw;
    }
    m_tables.post();
}

void TableReIndexModel::reindexCurrent() {
    if (m_tables.fieldByName(FCheck)->value().toBool())
        m_server.call(names::method::DBREINDEX, {m_tables.fieldByName(FTableName)->value()});
}

void TableReIndexModel::toggleMark(int row) {
    if (m_tables.isEmpty())
        return;
    // Rows count from 0 and records from 1, so row 0 is record 1; the cursor stays on the toggled
    // record.
    m_tables.setRecNo(row + 1);
    m_tables.edit();
    Field* f = m_tables.fieldByName(FCheck);
    f->setValue(!f->value().toBool());
    m_tables.post();
}
