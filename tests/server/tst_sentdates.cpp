#include "common/OperHeaderFields.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

#include <limits>

namespace tst_sentdates {

using namespace ravel;
using Fx = test::OpSaveFixture;

// Dates a client sends, at the ends of the 64-bit range and at the edges of the range the system takes
// (01.01.0001 – 31.12.9999): outside it every date argument, parameter and packet cell is refused with words
// naming it and nothing is stored; inside it the date is stored as sent, never wrapped.

constexpr qint64 Min64 = std::numeric_limits<qint64>::min();
constexpr qint64 Max64 = std::numeric_limits<qint64>::max();

// Where a method takes its date; the other arguments come from the fixture.
enum class Target { ArchiveRun, DayOpen, MoveOperation, AccountMoney, ExtraDate };

const QString OutOfRange = QStringLiteral("Дата вне допустимого диапазона (01.01.0001 – 31.12.9999)");

class tst_SentDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.server.reset(); }
    void dateArguments_data();
    void dateArguments();
    void anyDateSentAsADateIsChecked_data();
    void anyDateSentAsADateIsChecked();

private:
    qint64 tables() const {
        return fx.count("SELECT (SELECT COUNT(*) FROM Arc_Run) + (SELECT COUNT(*) FROM DD_Day) + "
                        "(SELECT COUNT(*) FROM op_Oper2) + (SELECT COUNT(*) FROM op_OperExtData) + "
                        "(SELECT TOTAL(DateCreate) FROM op_Oper2)");
    }
    test::OpSaveFixture fx;
};

void tst_SentDates::dateArguments_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<Value>("date");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    // A date sent as a date is refused before the method runs, naming the argument by its place; an OLE
    // date (a float) by the method, naming it as the method knows it.
    const int date1 = operheader::arg::ExtraFirst + 2 * operheader::ExtraSlots + 1;
    const struct {
        Target target;
        const char* name;
        int at;
        QString asFloat;
    } methods[] = {
        {Target::ArchiveRun, "Arc_OperAdd", 2, QString()},
        {Target::DayOpen, "DD_DayOpen", 2, QString()},
        {Target::MoveOperation, "OP_ReplaceDate_CH", 2, QString()},
        {Target::AccountMoney, "UN_AccSumm", 2, QString()},
        {Target::ExtraDate, "OP_OperAdd_v2", date1, QStringLiteral("аргумент %1 (доп. данные)").arg(date1)},
    };
    const struct {
        const char* name;
        Value date;
        bool inRange;
    } dates[] = {
        {"lowest 64-bit date", Value(DateTime{Min64}), false},
        {"highest 64-bit date", Value(DateTime{Max64}), false},
        {"the day before 01.01.0001", Value(DateTime{DateTime::MinMs - 1}), false},
        {"01.01.0001 00:00", Value(DateTime{DateTime::MinMs}), true},
        {"31.12.9999 23:59:59.999", Value(DateTime{DateTime::MaxMs}), true},
        {"01.01.10000", Value(DateTime{DateTime::MaxMs + 1}), false},
        {"OLE date past 9999", Value(DateTime{DateTime::MaxMs + 1}.toOle()), false},
        {"huge OLE date", Value(1e300), false},
        {"OLE date of 01.01.0001", Value(DateTime{DateTime::MinMs}.toOle()), true},
    };
    for (const auto& m : methods)
        for (const auto& d : dates) {
            const QString method = QString::fromLatin1(m.name);
            const QString named = d.date.kind() == Value::Kind::Float && !m.asFloat.isEmpty()
                                      ? m.asFloat
                                      : QStringLiteral("аргумент %1 метода «%2»").arg(m.at).arg(method);
            QTest::addRow("%s, %s", m.name, d.name)
                << int(m.target) << method << d.date
                << (d.inRange ? QString() : OutOfRange + QStringLiteral(": ") + named);
        }
}

// Catches a date that wraps on its way to storage (a day start of -2^63 stored as 9223372036794351616) and
// a refusal that does not say which argument it was.
void tst_SentDates::dateArguments() {
    QFETCH(int, target);
    QFETCH(QString, method);
    QFETCH(Value, date);
    QFETCH(QString, refusal);
    auto c = fx.admin();
    const qint64 oper = fx.add(*c, Fx::addArgs());
    QVERIFY(oper > 0);
    const qint64 before = tables();
    QVector<Value> args;
    QString stored; // SQL of the stored date, when accepted
    switch (Target(target)) {
    case Target::ArchiveRun:
        args = {Fx::Trade, date, Value()};
        stored = "SELECT MAX(ArcDate) FROM Arc_Run";
        break;
    case Target::DayOpen:
        args = {Fx::Trade, date};
        stored = "SELECT MAX(DayDate) FROM DD_Day";
        break;
    case Target::MoveOperation:
        args = {oper, date};
        stored = QStringLiteral("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = %1").arg(oper);
        break;
    case Target::AccountMoney:
        args = {Fx::Bank, date};
        break;
    case Target::ExtraDate:
        args = Fx::addArgs();
        args[operheader::arg::ExtraFirst + 2 * operheader::ExtraSlots] = date;
        stored = "SELECT MAX(DateVal) FROM op_OperExtData";
        break;
    }
    try {
        c->call(method, args);
        QVERIFY2(refusal.isEmpty(), "an out-of-range date was accepted");
    } catch (const ServerError& e) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
        QCOMPARE(e.message(), refusal);
        QCOMPARE(tables(), before);
        return;
    }
    if (stored.isEmpty())
        return;
    // Whatever was written lies in the range: a day start of 01.01.0001 or a moment of 31.12.9999.
    const Value back = fx.server->scalar(stored);
    if (!back.isNull())
        QVERIFY2(DateTime{back.toInt()}.inRange(), qPrintable(back.debugText()));
}

void tst_SentDates::anyDateSentAsADateIsChecked_data() {
    QTest::addColumn<QString>("provider"); // empty: a method call
    QTest::addColumn<QString>("named");
    QTest::newRow("method argument") << QString() << QStringLiteral("аргумент 3 метода «DD_DayGetProp»");
    QTest::newRow("provider parameter")
        << QStringLiteral("dsArc2") << QStringLiteral("параметр «@DateFrom» провайдера «dsArc2»");
    QTest::newRow("packet cell") << QStringLiteral("dsOperWare")
                                 << QStringLiteral("поле «Moment» строки 2 пакета «dsOperWare»");
}

// Catches a handler reached by a date it never expected: a date sent as a date is checked wherever it
// stands, before any handler runs.
void tst_SentDates::anyDateSentAsADateIsChecked() {
    QFETCH(QString, provider);
    QFETCH(QString, named);
    auto c = fx.admin();
    const Value wild(DateTime{Max64});
    try {
        if (provider.isEmpty()) {
            QVector<Value> args{Fx::Trade, Value(), wild};
            c->call("DD_DayGetProp", args);
        } else if (provider == QLatin1String("dsArc2")) {
            Params p{{QStringLiteral("@id_business"), Value(Fx::Trade)}, {QStringLiteral("@DateFrom"), wild}};
            c->openProvider(provider, p);
        } else {
            RowChange ok;
            ok.kind = RowChange::Kind::Insert;
            ok.newValues = {Value(1), Value(DateTime{0})};
            RowChange bad = ok;
            bad.newValues[1] = wild;
            c->applyUpdates(
                provider, {{QStringLiteral("@id_Oper"), Value(1)}},
                ChangePacket{{{"id_Oper", FieldType::Integer}, {"Moment", FieldType::DateTime}}, {ok, bad}});
        }
        QFAIL("a date past the range was taken");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), OutOfRange + QStringLiteral(": ") + named);
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_SentDates)

} // namespace tst_sentdates

#include "tst_sentdates.moc"
