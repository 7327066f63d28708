/*
 * Asks two static model functions, ApOperListModel::missingValue and ApnRunModel::needsValue,
 * whether a named cell is to be framed. The _data methods list the cases, and Qt Test calls the
 * slot of the same name once for each of them. The slot builds its dataset, fills the row, posts
 * it and then puts the question, so a case never sees values left by another.
 */
#include "autoposting/model/ApOperListModel.h"
#include "autoposting/model/ApnRunModel.h"
#include "platform/data/Field.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_apcellrules {

using namespace ravel;

// Which cells of the run windows are framed in red: the generation list's missing values and the accrual
// run's values to fill. Each case is one row of a dataset made here, as the server sends it.
class tst_ApCellRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatedRowMissingValues_data();
    void generatedRowMissingValues();
    void accrualLineValuesToFill_data();
    void accrualLineValuesToFill();
};

// A case sets just the fields its rule looks at and leaves the others as append() made them. A
// rule that starts to read one more field can therefore change the result of the short cases
// first.
void tst_ApCellRules::generatedRowMissingValues_data() {
    QTest::addColumn<QString>("set"); // field=value pairs separated by ';', "null" for Null
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("framed");
    const QString full = "id_Repr=3;ContrAgentName=Ромашка;BusinessName=ТД;KoeffName=Прибыль;Koeff=1;"
                         "FormalDistribName=Основная;FuncDistribName=Продажи;ReprName=Иванов";
    // SrcName has no pair in the full text, so it stays unset here and must still not be framed:
    // an empty source is not a missing value.
    for (const char* f : {"ContrAgentName", "BusinessName", "KoeffName", "FormalDistribName",
                          "FuncDistribName", "ReprName", "SrcName"})
        QTest::newRow(qPrintable(QStringLiteral("all set: %1").arg(f))) << full << f << false;
    // A missing counterparty counts only beside a representative. With id_Repr=3 the empty name is
    // framed; with id_Repr null, in the next case, it is not.
    QTest::newRow("a representative without counterparty") << "id_Repr=3;ContrAgentName=null"
                                                           << "ContrAgentName" << true;
    QTest::newRow("no representative, no counterparty") << "id_Repr=null;ContrAgentName=null"
                                                        << "ContrAgentName" << false;
    QTest::newRow("no business") << "BusinessName=null"
                                 << "BusinessName" << true;
    QTest::newRow("no essence") << "KoeffName=null"
                                << "KoeffName" << true;
    // Koeff decides whether a distribution is required: -1 and 1 ask for one, while 0 and Null do
    // not, as the four cases from here on show.
    QTest::newRow("expense without formal distribution") << "Koeff=-1;FormalDistribName=null"
                                                         << "FormalDistribName" << true;
    QTest::newRow("profit without functional distribution") << "Koeff=1;FuncDistribName=null"
                                                            << "FuncDistribName" << true;
    QTest::newRow("settlement needs no distribution") << "Koeff=0;FormalDistribName=null"
                                                      << "FormalDistribName" << false;
    QTest::newRow("no essence needs no distribution") << "Koeff=null;FuncDistribName=null"
                                                      << "FuncDistribName" << false;
    QTest::newRow("no other object") << "ReprName=null"
                                     << "ReprName" << true;
    // Nothing follows the equals sign, so the field gets an empty string and not a Null. Both must
    // be framed.
    QTest::newRow("an other object named blank") << "ReprName="
                                                 << "ReprName" << true;
}

void tst_ApCellRules::generatedRowMissingValues() {
    QFETCH(QString, set);
    QFETCH(QString, field);
    QFETCH(bool, framed);
    ClientDataSet rows;
    // The field type matters below: it decides whether the text of a pair is stored as a number or
    // as a string.
    for (const char* name : {"id_Repr", "Koeff"})
        rows.addField(QString::fromLatin1(name), FieldType::Integer);
    for (const char* name : {"ContrAgentName", "BusinessName", "KoeffName", "FormalDistribName",
                             "FuncDistribName", "ReprName", "SrcName"})
        rows.addField(QString::fromLatin1(name), FieldType::String, 255);
    rows.createDataSet();
    rows.append();
    // Splits at the first equals sign: "Koeff=-1" gives the name Koeff and the text "-1", stored
    // as the number -1.
    for (const QString& pair : set.split(';')) {
        const QString name = pair.section('=', 0, 0);
        const QString text = pair.section('=', 1);
        Field* f = rows.fieldByName(name);
        // The word null is tested before the type. Otherwise toLongLong() would turn it into 0,
        // and "Koeff=null" would test the settlement case instead of the one without an essence.
        f->setValue(text == "null"                        ? Value()
                    : f->dataType() == FieldType::Integer ? Value(text.toLongLong())
                                                          : Value(text));
    }
    rows.post();
    QCOMPARE(ApOperListModel::missingValue(rows, 0, field), framed);
}

// The base sum and the result currency are asked for on a percentage line alone. AR is not framed
// even there.
void tst_ApCellRules::accrualLineValuesToFill_data() {
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("framed");
    QTest::newRow("percentage line: base sum") << true << "APPP" << true;
    QTest::newRow("percentage line: result currency") << true << "CName2" << true;
    QTest::newRow("percentage line: its sum") << true << "AR" << false;
    QTest::newRow("fixed line: base sum") << false << "APPP" << false;
    QTest::newRow("fixed line: result currency") << false << "CName2" << false;
}

void tst_ApCellRules::accrualLineValuesToFill() {
    QFETCH(bool, percent);
    QFETCH(QString, field);
    QFETCH(bool, framed);
    ClientDataSet rows;
    // The cases ask about three field names while two fields exist, so needsValue has to answer
    // for a name the dataset does not hold.
    rows.addField(apnfield::Rate, FieldType::Float);
    rows.addField(apnfield::Base, FieldType::Float);
    rows.createDataSet();
    rows.append();
    // The rate alone tells the two kinds of line apart: 12.0 makes a percentage line, Null a fixed
    // one. Base is left unset, so on the percentage line it is still to be filled.
    rows.fieldByName(apnfield::Rate)->setValue(percent ? Value(12.0) : Value());
    rows.post();
    QCOMPARE(ApnRunModel::needsValue(rows, 0, field), framed);
    // Past the rows nothing is framed.
    QVERIFY(!ApnRunModel::needsValue(rows, 1, field));
}

RAVEL_TEST_GUILESS_MAIN(tst_ApCellRules)

} // namespace tst_apcellrules

#include "tst_apcellrules.moc"
