/*
 * Checks that cells written straight from a SQLite cursor decode to the same values as cells
 * converted one at a time. A single SELECT yields one row of varied values; writeWireCell puts
 * each into a RowsFrame, while the same loop builds the expected row from the same statement. The
 * finished bytes then pass through FrameReader and decodeReply, with no socket involved, and the
 * two rows are compared.
 */
#include "platform/net/Protocol.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_wirecells {

using namespace ravel;
using namespace ravel::server;

class tst_WireCells : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cursorCellsGoOutAsTheirWireValues_data();
    void cursorCellsGoOutAsTheirWireValues();
};

void tst_WireCells::cursorCellsGoOutAsTheirWireValues_data() {
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<bool>("version");
    const QList<std::pair<const char*, FieldType>> types{
        {"Boolean", FieldType::Boolean}, {"Integer", FieldType::Integer},   {"AutoInc", FieldType::AutoInc},
        {"Float", FieldType::Float},     {"Currency", FieldType::Currency}, {"DateTime", FieldType::DateTime},
        {"String", FieldType::String},   {"Bytes", FieldType::Bytes}};
    for (const auto& [name, type] : types)
        QTest::newRow(name) << type << false;
    // With the version flag the expected cell comes from versionBytes, which takes no field type.
    QTest::newRow("version column") << FieldType::Bytes << true;
}

void tst_WireCells::cursorCellsGoOutAsTheirWireValues() {
    // A cell written straight from the cursor (the frame of a provider's rows) must reach the client as the
    // value wireValue, or versionBytes, makes of the stored cell: whatever SQLite holds under the field.
    QFETCH(FieldType, type);
    QFETCH(bool, version);
    Database db;
    db.open(QStringLiteral(":memory:"));
    // The literals cover SQLite's null, integer, real, text and blob storage. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold: a detour through one would give 9007199254740992. The
    // text made by CAST is not valid UTF-8, as the byte FF never occurs there.
    Statement st =
        db.prepare("SELECT NULL, 0, 7, -3, 9007199254740993, 2.5, -0.0, 12345.678, 'Склад № 1', '', '12', "
                   "CAST(X'D0FF41' AS TEXT), X'0102', X''");
    QVERIFY(st.step());
    const int width = st.columnCount();
    net::RowsFrame out(1);
    out.beginRow(width);
    Row expected;
    for (int i = 0; i < width; ++i) {
        writeWireCell(out, st, i, type, version);
        expected << (version ? versionBytes(st.column(i)) : wireValue(st.column(i), type));
    }
    out.endRow();

    net::FrameReader reader;
    reader.feed(out.take());
    QByteArray payload;
    QVERIFY(reader.next(&payload));
    RowTable rows;
    net::decodeReply(payload, rows);
    QCOMPARE(rows.size(), 1);
    for (int i = 0; i < width; ++i)
        QVERIFY2(rows.value(0, i) == expected[i],
                 qPrintable(QStringLiteral("cell %1: %2, expected %3")
                                .arg(i)
                                .arg(rows.value(0, i).debugText(), expected[i].debugText())));
}

RAVEL_TEST_GUILESS_MAIN(tst_WireCells)

} // namespace tst_wirecells

#include "tst_wirecells.moc"
