/*
 * Checks that a Value keeps its kind and content when it is copied, moved or assigned, that
 * equality looks at the kind as well as the value, and that a raw accessor of another kind throws.
 * The first test takes its samples from everyKind and assigns each one over each, itself included,
 * so assignment is tried both within a kind and across kinds. The other two tests build their
 * values in place and share no state.
 */
#include "platform/data/Value.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace tst_value {

using namespace ravel;

// One value of every kind, texts and bytes shared and not.
QVector<Value> everyKind() {
    QString shared = QStringLiteral("общий текст");
    // A QStringLiteral points at static data without a reference count. Detaching gives this text
    // a counted buffer on the heap, so the list holds both sorts.
    shared.detach();
    return {Value::unassigned(),
            Value(),
            Value(true),
            Value(false),
            Value(qint64(-7)),
            Value(std::numeric_limits<qint64>::max()),
            Value(2.5),
            Value(-0.0),
            Value(Currency{12345}),
            Value(DateTime::fromDate(2024, 5, 2, 10, 30)),
            Value(QString()),
            Value(shared),
            Value(QStringLiteral("литерал")),
            Value(QByteArray("\x00\x01", 2)),
            Value(QByteArray())};
}

class TestValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesMovesAndAssignmentsKeepKindAndValue();
    void equalityIsStrict();
    void rawAccessOfAnotherKindThrows();
};

void TestValue::copiesMovesAndAssignmentsKeepKindAndValue() {
    const QVector<Value> values = everyKind();
    for (const Value& a : values) {
        const Value copy(a);
        QCOMPARE(copy.kind(), a.kind());
        // The second arm is for NaN, which is unequal even to its own copy.
        QVERIFY2(copy == a || (a.kind() == Value::Kind::Float && std::isnan(a.asFloat())),
                 qPrintable(a.debugText()));
        Value moved{Value(a)};
        QVERIFY2(moved == a, qPrintable(a.debugText()));
        Value self = a;
        const Value& alias = self;
        // Source and target are one object here: an assignment that released its content before
        // reading the source would lose it.
        self = alias;
        QVERIFY2(self == a, qPrintable(a.debugText()));
        // Only the kind is compared after a move onto itself, so a text emptied by it would still
        // pass.
        self = std::move(self);
        QCOMPARE(self.kind(), a.kind());
        // Every kind over every other, copied and moved: a text over a number, a number over bytes...
        for (const Value& b : values) {
            Value target(b);
            target = a;
            QVERIFY2(target == a, qPrintable(b.debugText() + QStringLiteral(" <- ") + a.debugText()));
            Value source(a);
            Value other(b);
            other = std::move(source);
            QVERIFY2(other == a, qPrintable(b.debugText() + QStringLiteral(" <- ") + a.debugText()));
            // What was moved from is still a value that can be given another.
            source = b;
            QVERIFY2(source == b, qPrintable(b.debugText()));
        }
    }
    // A copied text shares its characters; changing the copy leaves the first as it was.
    const QString text = QStringLiteral("строка");
    Value first(text);
    Value second(first);
    // Compares the addresses of the two buffers, so a deep copy with equal characters would fail.
    QCOMPARE(second.asString().constData(), first.asString().constData());
    second = Value(second.asString() + QStringLiteral("!"));
    QCOMPARE(first.asString(), text);
}

void TestValue::equalityIsStrict() {
    QVERIFY(Value(qint64(1)) != Value(1.0));
    QVERIFY(Value(true) != Value(qint64(1)));
    QVERIFY(Value() != Value::unassigned());
    QVERIFY(Value() == Value(nullptr));
    QVERIFY(Value(Currency{10000}) != Value(qint64(1)));
    // Both are empty, so the kind alone tells them apart.
    QVERIFY(Value(QString()) != Value(QByteArray()));
    QVERIFY(Value(QStringLiteral("a")) != Value(QStringLiteral("A")));
    QVERIFY(Value(0.0) == Value(-0.0));
    QVERIFY(Value(std::nan("")) != Value(std::nan("")));
    QVERIFY(Value(DateTime{5}) == Value(DateTime{5}));
}

void TestValue::rawAccessOfAnotherKindThrows() {
    // Nothing is converted: 2.5 is not cut to 2.
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, Value(2.5).asInt());
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, Value(qint64(2)).asString());
    QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, Value().asBool());
    QCOMPARE(Value(qint64(2)).asInt(), qint64(2));
}

RAVEL_TEST_GUILESS_MAIN(TestValue)

} // namespace tst_value

#include "tst_value.moc"
