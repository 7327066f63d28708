/*
 * Checks the account card model against a scripted session in place of a server. A test queues the
 * packets to be answered, then calls the model and compares the parameters it sent and what it
 * made of the rows. Packets must be queued before the call that reads them. The tests share no
 * state: each one that needs a session makes its own, with its own model.
 */
#include "accounts/model/ACardModel.h"
#include "common/Names.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_acardmodel {

using namespace ravel;
using ravel::test::ScriptedSession;

// Rows shaped as "dsACard" answers them: text rows (isRes) between the operations.
struct ACardRows {
    DataPacket p;
    ACardRows() {
        // text() and oper() fill their rows by position, so a field added or moved here must be
        // matched in both.
        p.fields = {{QStringLiteral("OperNum"), FieldType::String, 255},
                    {QStringLiteral("isRes"), FieldType::Boolean},
                    {QStringLiteral("id_Oper"), FieldType::Integer},
                    {QStringLiteral("OperVid"), FieldType::Integer},
                    {QStringLiteral("CAName"), FieldType::String, 255},
                    {QStringLiteral("NAMEMain"), FieldType::String, 255},
                    {QStringLiteral("ExtInfo"), FieldType::String, 1000},
                    {QStringLiteral("id_business"), FieldType::Integer}};
    }
    ACardRows& text(const QString& t) {
        // The operation id and kind stay null, as a text row stands for no operation; its words go
        // in ExtInfo.
        p.rows.append({Value(), true, Value(), Value(), "Касса", "Рубль", t, 3});
        return *this;
    }
    ACardRows& oper(qint64 id, int vid) {
        p.rows.append({QString::number(id), false, id, vid, "Касса", "Рубль", Value(), 3});
        return *this;
    }
};

// Each entry gives a type, a number, a name and whether it is visible. Of the three only the first
// passes both filters, so the seven fixed items become eight.
DataPacket acardExtData() {
    return test::extDataNames({{2, 4, QStringLiteral("адрес доставки"), true},
                               {2, 5, QStringLiteral("Склад"), false}, // hidden
                               {1, 6, QStringLiteral("Вес"), true}}); // a number: not a text item
}

DataPacket acardCurrencies() {
    return test::currencyNames({{1, QStringLiteral("Рубль")}});
}

// Qt Test runs the private slots as tests and pairs images with images_data by name. Q_OBJECT in a
// .cpp file needs the .moc include at the file's end.
class tst_ACardModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestAndFirstRow();
    void noAccountAsksNothing();
    void docItemsSortedWithTheBusinessTexts();
    void rateDifferenceRunsStopAtTextRows();
    void images_data();
    void images();
};

void tst_ACardModel::requestAndFirstRow() {
    // This 7 is the user id expected back in @id_User.
    ScriptedSession s(7);
    s.server.rows(QStringLiteral("dsACard"), ACardRows().text("Входящий остаток").oper(11, 2).p);
    ACardModel model(s.session);
    ACardParams p;
    p.id_Acc = 40;
    p.dateFrom = QDate(2024, 3, 1);
    p.dateTo = QDate(2024, 3, 31);
    p.id_Currency = 2;
    p.doc = -4;
    model.load(p);
    const ClientDataSet& rows = model.rows();
    // Both dates are whole days: the end goes out as the last millisecond of 31 March, so that
    // day's operations are included.
    QCOMPARE(rows.param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
    QCOMPARE(rows.param("@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
    QCOMPARE(rows.param("@id_Acc").toInt(), 40);
    QCOMPARE(rows.param("@id_User").toInt(), 7);
    QCOMPARE(rows.param("@id_Currency").toInt(), 2);
    QCOMPARE(rows.param("@DOC").toInt(), -4);
    QCOMPARE(model.accountName(), QStringLiteral("Касса"));
    // No business was set on the model, so the 3 can only come from id_business in the answered
    // rows.
    QCOMPARE(model.resultBusiness().toInt(), 3);
    QCOMPARE(model.printTitle(), QStringLiteral("Касса (валюта Рубль)"));
    QVERIFY(model.isTextRow(0));
    QVERIFY(!model.isTextRow(1));
}

// Default parameters hold no account. The model must then open nothing, and its getters must still
// answer without a result.
void tst_ACardModel::noAccountAsksNothing() {
    ScriptedSession s(7);
    ACardModel model(s.session);
    model.load(ACardParams{});
    QVERIFY(s.server.opened().isEmpty());
    QVERIFY(!model.hasResult());
    QVERIFY(model.resultBusiness().isNull());
    QVERIFY(model.rateDifferenceGroups().isEmpty());
}

// The list is sorted ignoring case, so the empty item comes first and a business's lower-case text stands
// among the fixed ones; only visible text extra data joins, under its negated number.
void tst_ACardModel::docItemsSortedWithTheBusinessTexts() {
    ScriptedSession s(7);
    ACardModel model(s.session);
    // The fixed items, the empty one included, are there before a business is chosen.
    QCOMPARE(model.docItems().size(), 7);
    // setBusiness reads both lists, so both are queued; exhausted() at the end proves that each
    // was taken.
    s.server.rows(names::provider::dsCur2, acardCurrencies());
    s.server.rows(names::provider::dsExtDataDict, acardExtData());
    QVERIFY(model.setBusiness(3));
    QStringList texts;
    for (const ACardDocItem& i : model.docItems())
        texts.append(i.text);
    QCOMPARE(texts, (QStringList{"", "адрес доставки", "Договор", "Комментарий", "Осн. платежа/накладная",
                                 "Пл. поручение/Счет фактура", "Счет", "Чужой объект"}));
    // Indexes follow the sorted list: extra data number 4 is found as -4 at index 1, right after
    // the empty item, and the fixed item 3 ("Договор") at index 2.
    QCOMPARE(model.docIndexOf(-4), 1);
    QCOMPARE(model.docIndexOf(3), 2);
    QCOMPARE(model.docIndexOf(-5), -1); // hidden: no item
    // A null is not taken for the empty item at index 0.
    QCOMPARE(model.docIndexOf(Value()), -1);
    QVERIFY(!model.setBusiness(3)); // nothing read again
    QVERIFY(s.server.exhausted());
}

// Rate differences fold per run of operation rows; a text row between two of them ends the run.
void tst_ACardModel::rateDifferenceRunsStopAtTextRows() {
    ScriptedSession s(7);
    s.server.rows(QStringLiteral("dsACard"), ACardRows()
                                                 .text("Входящий остаток")
                                                 .oper(1, -1)
                                                 .oper(2, -1)
                                                 .text("Оборот")
                                                 .oper(3, -1)
                                                 .oper(4, 2)
                                                 .oper(5, -1)
                                                 .oper(6, -1)
                                                 .oper(7, -1)
                                                 .p);
    ACardModel model(s.session);
    ACardParams p;
    p.id_Acc = 40;
    model.load(p);
    // A run is its first row and its length, with text rows counted in the row index. Rows 1 and 2
    // fold; the text row 3 keeps row 4 out of that run, and row 4 alone makes no group; row 5 is
    // another kind; rows 6 to 8 give {6, 3}.
    QCOMPARE(model.rateDifferenceGroups(), (QVector<CardRun>{{1, 2}, {6, 3}}));
}

// Kinds 101 to 103 share the images of 1 to 3, but 104 does not follow 4: a plain "subtract 100"
// rule would fail the last row. -1 as an image means none, while -1 as a kind is the rate
// difference and has image 6.
void tst_ACardModel::images_data() {
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("image");
    QTest::newRow("ware") << 1 << 1;
    QTest::newRow("ware FFF") << 101 << 1;
    QTest::newRow("money") << 2 << 0;
    QTest::newRow("money FFF") << 102 << 0;
    QTest::newRow("kind 3") << 3 << 2;
    QTest::newRow("kind 103") << 103 << 2;
    QTest::newRow("offset") << 4 << 5;
    QTest::newRow("rate difference") << -1 << 6;
    QTest::newRow("empty operation") << 0 << -1;
    QTest::newRow("offset FFF has none") << 104 << -1;
}

void tst_ACardModel::images() {
    QFETCH(int, vid);
    QFETCH(int, image);
    QCOMPARE(ACardModel::imageOf(vid), image);
}

RAVEL_TEST_GUILESS_MAIN(tst_ACardModel)

} // namespace tst_acardmodel

#include "tst_acardmodel.moc"
