#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_derivedfigures {

using namespace ravel;
using Fx = test::OpSaveFixture;

// Stored figures the server derives from what a user typed, saved, then corrected: the derived figure
// follows the correction on every road that stores it, whatever the client carried from the first save.
// Demo catalogs: juice (3) in pieces (99), a pack (100) holds ten pieces; sugar (1) in kilograms (1), a
// gram (2) is 0.001 of one. Trade rates: dollar 91, euro 98.25, rouble 1.

constexpr qint64 Sugar = 1;
constexpr qint64 Juice = 3;
constexpr qint64 Kg = 1;
constexpr qint64 Gram = 2;
constexpr qint64 Piece = 99;
constexpr qint64 Pack = 100;

// How a case stores its line.
constexpr int NewLine = 0;
constexpr int MeasureChanged = 1;
constexpr int WizardLine = 2;
constexpr int ImportedLine = 3; // "DCh_OperWare": ware and measure by name

class tst_DerivedFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_fx.start();
        m_c = m_fx.admin();
        QVERIFY(m_c);
    }
    void cleanup() {
        m_c.reset();
        m_fx.server.reset();
    }
    void lineCoefficientFollowsItsMeasure_data();
    void lineCoefficientFollowsItsMeasure();
    void measureChooserOffersTheStoredCoefficient();
    void rateFollowsItsCurrency_data();
    void rateFollowsItsCurrency();
    void movedOperationTakesTheRatesOfItsDay_data();
    void movedOperationTakesTheRatesOfItsDay();
    void paymentOffsetFollowsItsPayment_data();
    void paymentOffsetFollowsItsPayment();

private:
    /// A receipt into the main warehouse from nobody, in roubles, without lines.
    qint64 receipt() {
        QVector<Value> a = Fx::addArgs();
        a[0] = 1;
        a[3] = true;
        a[11] = Value();
        a[13] = Fx::Warehouse;
        a[20] = Fx::Rub;
        return m_fx.add(*m_c, a);
    }
    /// The line's figures as stored: "RealKoef/AmountOperBaseMS".
    QString figures(qint64 oper) {
        return m_fx.server
            ->scalar("SELECT RealKoef || '/' || AmountOperBaseMS FROM op_OperWare WHERE id_Oper = ?", {oper})
            .toString();
    }

    Fx m_fx;
    std::unique_ptr<SocketConnection> m_c;
};

void tst_DerivedFigures::lineCoefficientFollowsItsMeasure_data() {
    QTest::addColumn<QString>("catalog"); // run before the save: a catalog that makes the case
    QTest::addColumn<int>("road");
    QTest::addColumn<qint64>("goods");
    QTest::addColumn<qint64>("measure"); // of the stored line
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("stored");
    const QString none;
    // The editor's packet carries the coefficient it loaded; a line moved from pieces to packs kept 1.
    QTest::newRow("measure changed, coefficient carried")
        << none << MeasureChanged << Juice << Pack << 2.0 << QStringLiteral("10.0/20.0");
    QTest::newRow("new line with a coefficient of another measure")
        << none << NewLine << Juice << Pack << 2.0 << QStringLiteral("10.0/20.0");
    // The wizards' and generation's line call stored every line at 1.
    QTest::newRow("wizard line in packs")
        << none << WizardLine << Juice << Pack << 3.0 << QStringLiteral("10.0/30.0");
    QTest::newRow("wizard line in grams")
        << none << WizardLine << Sugar << Gram << 500.0 << QStringLiteral("0.001/0.5");
    // Counted against the ware's own measure, which need not be a base one.
    QTest::newRow("piece of a ware kept in packs")
        << QStringLiteral("UPDATE PL_Goods SET id_Measure = 100 WHERE id_Goods = 3") << NewLine << Juice
        << Piece << 5.0 << QStringLiteral("0.1/0.5");
    QTest::newRow("imported line in grams")
        << none << ImportedLine << Sugar << Gram << 500.0 << QStringLiteral("0.001/0.5");
    // A base measure counts 1 whatever its Koef holds.
    QTest::newRow("imported grams of a kilogram whose Koef says otherwise")
        << QStringLiteral("UPDATE PL_Measure SET Koef = 5 WHERE id_Measure = 1") << ImportedLine << Sugar
        << Gram << 500.0 << QStringLiteral("0.001/0.5");
    QTest::newRow("gram of a kilogram whose Koef says otherwise")
        << QStringLiteral("UPDATE PL_Measure SET Koef = 5 WHERE id_Measure = 1") << NewLine << Sugar << Gram
        << 500.0 << QStringLiteral("0.001/0.5");
}

// Catches a base amount made with the coefficient a client carried (or none) rather than the one the
// line's measure has: the stock, the average cost and the movement reports count that amount.
void tst_DerivedFigures::lineCoefficientFollowsItsMeasure() {
    QFETCH(QString, catalog);
    QFETCH(int, road);
    QFETCH(qint64, goods);
    QFETCH(qint64, measure);
    QFETCH(double, amount);
    QFETCH(QString, stored);
    if (!catalog.isEmpty())
        m_fx.server->exec(catalog);
    const qint64 oper = receipt();
    QVERIFY(oper > 0);
    if (road == WizardLine) {
        QVector<Value> args{oper, goods, measure, amount, 40.0, Value(), false};
        QVERIFY(m_c->call("OP_OperWareAdd_BackToCA", args).toInt() > 0);
    } else if (road == ImportedLine) {
        const auto name = [&](const char* table, const char* key, qint64 id) {
            return m_fx.server->scalar(QStringLiteral("SELECT Name FROM %1 WHERE %2 = ?").arg(table, key),
                                       {Value(id)});
        };
        QVector<Value> args{oper,
                            Value(),
                            name("PL_Goods", "id_Goods", goods),
                            name("PL_Measure", "id_Measure", measure),
                            amount,
                            40.0,
                            Value()};
        QVERIFY(m_c->call("DCh_OperWare", args).toInt() > 0);
    } else {
        ClientDataSet lines;
        Fx::openLines(lines, *m_c, -1);
        lines.append();
        lines.fieldByName("id_Oper")->setValue(Value(oper));
        lines.fieldByName("id_Goods")->setValue(Value(goods));
        lines.fieldByName("id_Measure")->setValue(Value(road == NewLine ? measure : Piece));
        lines.fieldByName("RealKoef")->setValue(Value(1.0));
        lines.fieldByName("AmountOper")->setValue(Value(amount));
        lines.fieldByName("PriceOper")->setValue(Value(40.0));
        lines.post();
        QCOMPARE(lines.applyUpdates(0), 0);
        if (road == MeasureChanged) {
            Fx::openLines(lines, *m_c, oper);
            lines.edit();
            lines.fieldByName("id_Measure")->setValue(Value(measure));
            lines.post();
            QCOMPARE(lines.applyUpdates(0), 0);
        }
    }
    QCOMPARE(figures(oper), stored);
}

// Catches a chooser whose coefficient differs from the one the line is then stored with.
void tst_DerivedFigures::measureChooserOffersTheStoredCoefficient() {
    m_fx.server->exec("UPDATE PL_Goods SET id_Measure = 100 WHERE id_Goods = 3");
    ClientDataSet ds;
    ds.setProvider(m_c.get(), "dsWMes");
    ds.setParam("@id_Goods", Value(Juice));
    ds.open();
    QVERIFY(ds.locate("id_Measure", Value(Piece)));
    QCOMPARE(ds.fieldByName("RealKoef")->value().toDouble(), 0.1);
    QVERIFY(ds.locate("id_Measure", Value(Pack)));
    QCOMPARE(ds.fieldByName("RealKoef")->value().toDouble(), 1.0);
}

void tst_DerivedFigures::rateFollowsItsCurrency_data() {
    QTest::addColumn<qint64>("first");  // the currency saved first (operation's, or offset's with sys)
    QTest::addColumn<qint64>("second"); // the one the correction names
    QTest::addColumn<bool>("sys");      // the offset currency rather than the operation's
    QTest::addColumn<double>("rate");   // stored after the correction
    QTest::newRow("roubles to dollars") << Fx::Rub << Fx::Usd << false << 91.0;
    QTest::newRow("dollars to roubles") << Fx::Usd << Fx::Rub << false << 1.0;
    QTest::newRow("dollars to euros") << Fx::Usd << Fx::Eur << false << 98.25;
    // A rate is frozen at the save: a later catalog rate does not move it while the currency stays.
    QTest::newRow("dollars kept") << Fx::Usd << Fx::Usd << false << 91.0;
    QTest::newRow("offset in dollars to euros") << Fx::Usd << Fx::Eur << true << 98.25;
    QTest::newRow("offset in dollars kept") << Fx::Usd << Fx::Usd << true << 91.0;
}

// Catches a corrected currency stored with the rate of the currency it replaced: the editor sends back the
// rate it loaded, and the business-currency sum of every report is made with it.
void tst_DerivedFigures::rateFollowsItsCurrency() {
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(bool, sys);
    QFETCH(double, rate);
    const int currencyArg = sys ? 7 : 4;
    const int rateArg = sys ? 9 : 6;
    QVector<Value> a = Fx::addArgs();
    a[4] = sys ? Fx::Rub : first;
    a[rateArg] = 0.0;
    if (sys) {
        a[7] = first;
        a[8] = 1.0;
    }
    const qint64 id = m_fx.add(*m_c, a);
    QVERIFY(id > 0);
    const QString column = sys ? QStringLiteral("RateSys") : QStringLiteral("RateOper");
    const double saved =
        m_fx.server->scalar("SELECT " + column + " FROM op_Oper2 WHERE id_Oper = ?", {id}).toDouble();
    // A rate of the catalog after the save, earlier than the operation's moment: rate_at would now answer it.
    m_fx.server->execute("INSERT INTO Crn_Rate (Id_Currency, id_business, DateAssign, Rate, Value) "
                         "SELECT ?, ?, DateCreate - 1, 50.0, 1 FROM op_Oper2 WHERE id_Oper = ?",
                         {Value(first), Value(Fx::Trade), Value(id)});
    a[currencyArg] = second;
    a[rateArg] = saved; // carried from the loaded header
    QCOMPARE(m_fx.edit(*m_c, id, a), qint64(1));
    QCOMPARE(m_fx.server->scalar("SELECT " + column + " FROM op_Oper2 WHERE id_Oper = ?", {id}).toDouble(),
             rate);
    if (!sys)
        QCOMPARE(
            m_fx.server->scalar("SELECT OperSumCalced FROM op_ArcLine WHERE id_Oper = ?", {id}).toDouble(),
            100.0 * rate);
}

void tst_DerivedFigures::movedOperationTakesTheRatesOfItsDay_data() {
    QTest::addColumn<bool>("sys");
    QTest::newRow("operation currency") << false;
    QTest::newRow("offset currency") << true;
}

// Catches an operation moved to another day ("OP_ReplaceDate_CH", which gives a new offset its source's
// day) keeping the rates of the moment it was created.
void tst_DerivedFigures::movedOperationTakesTheRatesOfItsDay() {
    QFETCH(bool, sys);
    QVector<Value> a = Fx::addArgs();
    a[6] = 0.0;
    if (sys) {
        a[7] = Fx::Usd;
        a[8] = 1.0;
    } else {
        a[4] = Fx::Usd;
    }
    const qint64 id = m_fx.add(*m_c, a);
    QVERIFY(id > 0);
    const QString column = sys ? QStringLiteral("RateSys") : QStringLiteral("RateOper");
    const QString rate = "SELECT " + column + " FROM op_Oper2 WHERE id_Oper = ?";
    QCOMPARE(m_fx.server->scalar(rate, {Value(id)}).toDouble(), 91.0);
    const qint64 at = m_fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {Value(id)});
    const qint64 nextDay = DateTime{at + 86400000}.dayStart().ms;
    m_fx.server->execute("INSERT INTO Crn_Rate (Id_Currency, id_business, DateAssign, Rate, Value) "
                         "VALUES (?, ?, ?, 95.0, 1)",
                         {Value(Fx::Usd), Value(Fx::Trade), Value(nextDay)});
    QCOMPARE(m_c->call("OP_ReplaceDate_CH", {Value(id), Value(DateTime{nextDay})}).toInt(), qint64(1));
    QCOMPARE(m_fx.server->scalar(rate, {Value(id)}).toDouble(), 95.0);
    QCOMPARE(m_fx.server->scalar("SELECT RateMain FROM op_Oper2 WHERE id_Oper = ?", {Value(id)}).toDouble(),
             1.0);
    if (!sys)
        QCOMPARE(m_fx.server->scalar("SELECT OperSumCalced FROM op_ArcLine WHERE id_Oper = ?", {Value(id)})
                     .toDouble(),
                 9500.0);
}

// How a case corrects the payment.
enum Correction { Sum, Currency, OffsetCurrency, Direction, Moved, Deleted, MadeTransfer, SumOfVisaedOffset };

void tst_DerivedFigures::paymentOffsetFollowsItsPayment_data() {
    QTest::addColumn<int>("correction");
    QTest::addColumn<QString>("offset"); // direction/currency/sum/rate/deleted/at the payment's moment
    QTest::newRow("sum") << int(Sum) << "1/1/1500000/1.0/0/1";
    QTest::newRow("currency") << int(Currency) << "1/2/1000000/91.0/0/1";
    QTest::newRow("settled in another currency") << int(OffsetCurrency) << "1/3/20000/98.25/0/1";
    QTest::newRow("direction") << int(Direction) << "0/1/1000000/1.0/0/1";
    QTest::newRow("moved to another day") << int(Moved) << "1/1/1000000/1.0/0/1";
    QTest::newRow("deleted") << int(Deleted) << "1/1/1000000/1.0/1/1";
    QTest::newRow("made a transfer between own accounts") << int(MadeTransfer) << "1/1/1000000/1.0/1/1";
    // A visaed offset is the user's: it stays as it was signed.
    QTest::newRow("offset visaed before") << int(SumOfVisaedOffset) << "1/1/1000000/1.0/0/1";
}

// Catches an offset made for a payment ("OffPayment") left with the payment's first figures after the
// payment is corrected: the counterparty's settlement then shows a debt nobody has.
void tst_DerivedFigures::paymentOffsetFollowsItsPayment() {
    QFETCH(int, correction);
    QFETCH(QString, offset);
    QVector<Value> a = Fx::addArgs(); // 100 roubles paid from the bank to the supplier
    a[6] = 0.0;
    const qint64 payment = m_fx.add(*m_c, a);
    QVERIFY(payment > 0);
    const Value counterparty =
        m_fx.server->scalar("SELECT id_ContrAgent FROM op_Oper2 WHERE id_Oper = ?", {Value(payment)});
    QVERIFY(m_c->call("OffPayment", {counterparty}).toInt() >= 1);
    const qint64 child = m_fx.count("SELECT id_Oper FROM op_Oper2 WHERE id_OperParent = ?", {Value(payment)});
    QVERIFY(child > 0);
    switch (correction) {
    case Sum:
    case SumOfVisaedOffset:
        if (correction == SumOfVisaedOffset)
            QCOMPARE(m_c->call("OP_OperSetCheckDate_v2", {Value(child), Value()}).toInt(), qint64(1));
        a[5] = 150.0;
        break;
    case Currency:
        a[4] = Fx::Usd;
        break;
    case OffsetCurrency:
        a[7] = Fx::Eur;
        a[8] = 2.0;
        break;
    case Direction:
        a[3] = true;
        break;
    case MadeTransfer:
        a[12] = Fx::Cash;
        break;
    case Moved: {
        const qint64 at = m_fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {Value(payment)});
        QCOMPARE(m_c->call("OP_ReplaceDate_CH", {Value(payment), Value(DateTime{at + 86400000})}).toInt(),
                 qint64(1));
        break;
    }
    case Deleted:
        QCOMPARE(m_c->call("OP_OperDel", {Value(payment)}).toInt(), qint64(1));
        break;
    }
    if (correction != Moved && correction != Deleted)
        QCOMPARE(m_fx.edit(*m_c, payment, a), qint64(1));
    QCOMPARE(
        m_fx.server
            ->scalar("SELECT c.OperTypeIn || '/' || c.Id_CurrencyOper || '/' || c.PriceOper_m4 || '/' || "
                     "c.RateOper || '/' || c.Deleted || '/' || (c.DateCreate = p.DateCreate) FROM op_Oper2 c "
                     "JOIN op_Oper2 p ON p.id_Oper = c.id_OperParent WHERE c.id_Oper = ?",
                     {Value(child)})
            .toString(),
        offset);
    // What the payment and its live offset leave owed between the business and the counterparty: nothing.
    if (correction != SumOfVisaedOffset)
        QCOMPARE(m_fx.server
                     ->scalar("SELECT TOTAL(Summ_m4) FROM v_Post WHERE ObjKind = 'C' AND id_Oper IN (?, ?)",
                              {Value(payment), Value(child)})
                     .toDouble(),
                 0.0);
}

RAVEL_TEST_MAIN(tst_DerivedFigures)

} // namespace tst_derivedfigures
#include "tst_derivedfigures.moc"
