#include "common/Names.h"
#include "costing/invreports/model/InvDictModel.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_invdictmodel {

using namespace ravel;
using namespace ravel::test;

const QString Read = QString(names::method::GetINV_Form);
const QString Write = QString(names::method::INV_FormEdit);

// The tariffs dictionary's protocol: what it asks for the business, what an unknown tariff shows, and the
// eight writes in one server transaction that a refusal halfway takes back.
class tst_InvDictModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEachTariffOfTheBusiness();
    void writesAllEightInOneTransaction();
    void refusalHalfwayRollsBack();
};

// The eight codes in the dialog's order for the business given; an unknown tariff (Null) shows 0.
void tst_InvDictModel::readsEachTariffOfTheBusiness() {
    ScriptedConnection c;
    const QVector<Value> answers{Value(150.0),  Value(0.000000000125), Value(), Value(300.0),
                                 Value(1200.0), Value(800.0),          Value(), Value(0.52)};
    for (const Value& v : answers)
        c.answer(Read, v);
    InvDictModel m(c);
    m.load(24);
    QStringList codes;
    for (const ScriptedConnection::Call& call : c.calls()) {
        QCOMPARE(call.args.at(0).toInt(), 24);
        codes << QString::number(call.args.at(1).toInt());
    }
    QCOMPARE(codes, (QStringList{"1", "10", "11", "1000", "1001", "1002", "1003", "-13"}));
    QCOMPARE(m.value(1), 0.000000000125);
    QCOMPARE(m.value(2), 0.0);
    QCOMPARE(m.value(6), 0.0);
    QCOMPARE(m.value(7), 0.52);
}

// Each tariff is written with its code and value, the unknown ones as the 0 they showed; the business is
// not sent.
void tst_InvDictModel::writesAllEightInOneTransaction() {
    ScriptedConnection c;
    InvDictModel m(c);
    for (int i = 0; i < 8; ++i)
        m.setValue(i, i * 1.5);
    for (int i = 0; i < 8; ++i)
        c.answer(Write, Value(1));
    m.save();
    QStringList sent;
    for (const ScriptedConnection::Call& call : c.calls())
        if (call.method == Write) {
            QCOMPARE(call.args.size(), 2);
            sent << QStringLiteral("%1=%2").arg(call.args[0].toInt()).arg(call.args[1].toDouble());
        }
    QCOMPARE(sent,
             (QStringList{"1=0", "10=1.5", "11=3", "1000=4.5", "1001=6", "1002=7.5", "1003=9", "-13=10.5"}));
    QCOMPARE(c.methods().first(), QStringLiteral("BeginTruns"));
    QCOMPARE(c.methods().last(), QStringLiteral("CommitTrans"));
}

// The server refuses the third tariff: the error reaches the caller and the two written before go back.
void tst_InvDictModel::refusalHalfwayRollsBack() {
    ScriptedConnection c;
    InvDictModel m(c);
    c.answer(Write, Value(1));
    c.answer(Write, Value(1));
    c.refuse(Write, QStringLiteral("Нет права"));
    bool raised = false;
    try {
        m.save();
    } catch (const ServerError&) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(c.methods(), (QStringList{"BeginTruns", Write, Write, Write, "RollbackTrans"}));
}

RAVEL_TEST_GUILESS_MAIN(tst_InvDictModel)

} // namespace tst_invdictmodel

#include "tst_invdictmodel.moc"
