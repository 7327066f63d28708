/*
 * Checks how a sum's formula is shown as text, validated and carried between the TSummData record
 * and SummEntry, the form in which it is edited. SummEntry::from() spreads a record over the
 * entry, check() lists what is missing and writeTo() rewrites the record for the chosen kind. Some
 * tests then pass the rewritten record to SummFormulaText to see that the round trip still reads
 * correctly. The quantity formula has its own pair, WareAmountText and WareAmountEntry.
 */
#include "autoposting/model/ApTexts.h"
#include "autoposting/model/SummEntry.h"
#include "autoposting/model/TSummData.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_summformulas {

using namespace ravel;

// A percentage typed by hand: no constant is set, so the text shows the number itself. Kind 2 is
// the direct percentage and 3 the reverse one.
TSummData percentSum(int kind, const Value& koeff, bool useSys = false) {
    TSummData d;
    d.formType = kind;
    d.Summ_Koeff = koeff;
    d.Summ_UseSys = useSys;
    return d;
}

// A percentage taken from a constant. The id has to be set for the text to use the constant; its
// name is not in the record and is handed to SummFormulaText separately.
TSummData constantPercent(int kind, const Value& znak, const Value& k) {
    TSummData d;
    d.formType = kind;
    d.id_CnstItem = 7;
    d.ZnakCnstItem = znak;
    d.K_CnstItem = k;
    return d;
}

// Terms fill the three slots in the order given, and a Null operator leaves a gap. There is no
// check on the count: a fourth term would write past the table.
TSummData linear(std::initializer_list<std::pair<Value, Value>> terms, const Value& addend, bool inPercent,
                 bool useSys) {
    TSummData d;
    d.formType = summkind::Linear;
    d.inPercent = inPercent;
    d.Summ_UseSys = useSys;
    // Pointers into d let the loop reach differently named fields by index, operator first and
    // coefficient second.
    Value* slots[3][2] = {
        {&d.Summ_Znak, &d.Summ_Koeff}, {&d.Summ_Znak2, &d.Summ_Koeff2}, {&d.Summ_Znak3, &d.Summ_Koeff3}};
    int i = 0;
    for (const auto& [znak, koeff] : terms) {
        *slots[i][0] = znak;
        *slots[i][1] = koeff;
        ++i;
    }
    d.Summ_B = addend;
    return d;
}

class tst_SummFormulas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formulaTexts_data();
    void formulaTexts();
    void amountTexts_data();
    void amountTexts();
    void offsetByRateOnlyForTheOffsetSum();
    void okChecksAllInOrder();
    void okRewritesOnlyTheChosenKind();
    void constantOperatorAndNumberClearEachOther();
    void amountNeedsAValue();
};

void tst_SummFormulas::formulaTexts_data() {
    QTest::addColumn<TSummData>("data");
    QTest::addColumn<QString>("text");
    const QString op = aptext::BaseOperSum;
    const QString sys = aptext::BaseSysSum;
    QTest::newRow("direct percent, manual") << percentSum(2, 10) << op + " * 10%";
    // The coefficient is a text with a comma here and must be read as a number. The flag also
    // switches the base from the operation sum to the other one.
    QTest::newRow("direct percent, fraction read from text")
        << percentSum(2, QStringLiteral("2,5"), true) << sys + " * 2,5%";
    // With neither operator nor number the brackets hold the constant's name alone; with "+" and
    // 2, further down, they hold "[N] + 2".
    QTest::newRow("direct percent, constant alone")
        << constantPercent(2, Value(), Value()) << op + " * ([N])%";
    QTest::newRow("reverse percent, manual") << percentSum(3, 18) << op + "/(100- 18%) - " + op;
    QTest::newRow("reverse percent, constant alone")
        << constantPercent(3, Value(), Value()) << op + "/(100- ([N])%) - " + op;
    QTest::newRow("reverse percent, constant + 2")
        << constantPercent(3, "+", 2) << op + "/(100- ([N] + 2)%) - " + op;
    TSummData constant;
    constant.formType = summkind::Constant;
    constant.Summ_B = 1500.5;
    QTest::newRow("constant") << constant << QStringLiteral("1500,5");
    // The sign of a coefficient moves in front of its term: "*" with -3 gives a leading minus and
    // "*3%", then 2 gives a plus and "/2%". The percent sign follows each term but not the addend
    // 5.
    QTest::newRow("linear, two terms and an addend")
        << linear({{"*", -3}, {"/", 2}}, 5, true, true) << "-" + sys + "*3%+" + sys + "/2%+5";
    // The middle term has a coefficient of 9 but no operator, so it is left out and the third term
    // follows the first directly.
    QTest::newRow("linear, no percent, skipped middle term")
        << linear({{"*", 1.5}, {Value(), 9}, {"*", 4}}, Value(), false, false) << op + "*1,5+" + op + "*4";
    // With no terms a negative addend stands alone with its own sign, while an addend of 0 leaves
    // the text empty.
    QTest::newRow("linear, addend alone, negative") << linear({}, -7, true, false) << QStringLiteral("-7");
    QTest::newRow("linear, addend 0 is no text") << linear({}, 0, true, false) << QString();
    TSummData qty;
    qty.formType = summkind::ByQuantity;
    qty.Summ_Koeff = 12;
    QTest::newRow("by quantity") << qty << QStringLiteral("Кол-во*12");
    TSummData rate;
    rate.formType = summkind::OffsetByRate;
    QTest::newRow("offset by rate") << rate << QStringLiteral("Зачесть по курсу");
    QTest::newRow("no kind") << TSummData{} << QString();
}

void tst_SummFormulas::formulaTexts() {
    QFETCH(TSummData, data);
    QFETCH(QString, text);
    // N is the constant's name; it turns up as [N] in the cases built on a constant and is ignored
    // in the others.
    QCOMPARE(SummFormulaText(data, QStringLiteral("N")), text);
}

void tst_SummFormulas::amountTexts_data() {
    QTest::addColumn<Value>("koeff");
    QTest::addColumn<Value>("addend");
    QTest::addColumn<QString>("text");
    // A coefficient of 0 is a value and is shown, unlike an addend of 0, which is dropped.
    QTest::newRow("coefficient 0, addend 3") << Value(0) << Value(3) << QStringLiteral("Количество*0+3");
    QTest::newRow("negative addend") << Value(1.25) << Value(-2) << QStringLiteral("Количество*1,25-2");
    // An empty coefficient and an empty or zero addend show nothing, not a 0 nobody typed.
    QTest::newRow("empty coefficient and addend") << Value() << Value() << QStringLiteral("Количество*");
    QTest::newRow("empty coefficient, addend 2") << Value() << Value(2) << QStringLiteral("Количество*+2");
    QTest::newRow("addend 0") << Value(2) << Value(0) << QStringLiteral("Количество*2");
}

void tst_SummFormulas::amountTexts() {
    QFETCH(Value, koeff);
    QFETCH(Value, addend);
    QFETCH(QString, text);
    QCOMPARE(WareAmountText(QStringLiteral("*"), koeff, addend), text);
}

void tst_SummFormulas::offsetByRateOnlyForTheOffsetSum() {
    // Reduces the offered kinds to their codes, keeping the order in which they are listed, which
    // is compared too.
    auto kinds = [](bool offset) {
        QVector<int> out;
        for (const SummKindItem& k : SummKinds(offset))
            out.append(k.kind);
        return out;
    };
    QCOMPARE(kinds(false), (QVector<int>{2, 3, 1, 4, 10}));
    QCOMPARE(kinds(true), (QVector<int>{2, 3, 1, 4, 10, 20}));
}

// No kind and an enabled first coefficient at 0 give both messages, one after the other, each with its field.
void tst_SummFormulas::okChecksAllInOrder() {
    // The entry starts with no kind and all coefficients at 0. Only terms with an operator are
    // checked: the first fails at 0, the second has no operator and is passed over, the third has
    // 4.
    SummEntry e;
    e.znak[0] = QStringLiteral("*");
    e.znak[2] = QStringLiteral("/");
    e.koeff[2] = 4;
    const QVector<ModelCheck> failed = e.check();
    QCOMPARE(failed.size(), 2);
    // The missing kind is reported first, and it does not stop the check of the coefficients.
    QCOMPARE(failed[0].text, aptext::NoKindChosen);
    QCOMPARE(failed[0].field, summfield::Kind);
    QCOMPARE(failed[1].text, aptext::NoValueEntered);
    QCOMPARE(failed[1].field, summfield::Koeff1);
    QVERIFY(failed[1].caption.isEmpty());
    // Choosing a kind and filling the first coefficient removes both messages; the second term is
    // still at 0 and still does not count.
    e.kind = summkind::Linear;
    e.koeff[0] = 1;
    QVERIFY(e.check().isEmpty());
}

// A record read back from the dialog keeps only the chosen kind's values: stale coefficients of another kind
// would reach the server's evaluation.
void tst_SummFormulas::okRewritesOnlyTheChosenKind() {
    // Fills every linear value the later checks look at, so that a field found empty after
    // writeTo() was really cleared.
    TSummData d = linear({{"*", 3}, {"/", 2}}, 5, true, true);
    d.Summ_Formulas = QStringLiteral("old");
    SummEntry e = SummEntry::from(d);
    // Index 1 is the second term of the record.
    QCOMPARE(e.znak[1], QStringLiteral("/"));
    QCOMPARE(e.koeff[1], 2.0);
    QVERIFY(e.linearUseSys);
    // The linear values stay in the entry when the kind changes; writeTo() has to leave them out.
    // Summ_Koeff serves both kinds, so it must now hold 10 and not the old 3.
    e.kind = summkind::Percent;
    e.percent.koeff = 10;
    e.writeTo(d);
    QCOMPARE(d.formType, 2);
    QCOMPARE(d.Summ_Koeff.toDouble(), 10.0);
    QVERIFY(d.Summ_Znak.isNull() && d.Summ_Znak2.isNull() && d.Summ_Koeff2.isNull() && d.Summ_B.isNull());
    // The stored formula text described the former kind and would contradict the new values.
    QVERIFY(d.Summ_Formulas.isNull());
    // The base chosen on the pages stays; the percentage flag is the linear page's alone.
    QVERIFY(!d.inPercent && d.Summ_UseSys);
    QVERIFY(d.id_CnstItem.isNull());

    // A linear term without an operator sends neither operator nor coefficient.
    SummEntry l;
    // A fresh entry written over the same record, so what the percentage left there has to be
    // replaced as well.
    l.kind = summkind::Linear;
    l.znak[0] = QStringLiteral("*");
    l.koeff[0] = 2;
    // A coefficient without its operator, which must not reach the record.
    l.koeff[1] = 99;
    l.addend = -1;
    l.writeTo(d);
    QCOMPARE(d.Summ_Znak.toString(), QStringLiteral("*"));
    QVERIFY(d.Summ_Znak2.isNull() && d.Summ_Koeff2.isNull());
    QCOMPARE(d.Summ_B.toDouble(), -1.0);
    // The record came in with the percentage flag off and the other base chosen. The text shows
    // "%" and the operation sum, so both were overwritten from the new entry's defaults.
    QCOMPARE(SummFormulaText(d, {}), aptext::BaseOperSum + "*2%-1");
}

void tst_SummFormulas::constantOperatorAndNumberClearEachOther() {
    SummEntry e;
    e.kind = summkind::ReversePercent;
    e.cnstItem = 7;
    e.reverse.byConstant = true;
    e.reverse.znak = QStringLiteral("-");
    // An operator with the number 0 changes nothing, so the two are dropped together and the
    // formula shows the constant alone.
    e.reverse.k = 0;
    e.reverse.useSys = true;
    TSummData d;
    e.writeTo(d);
    QCOMPARE(d.id_CnstItem.toInt(), 7);
    // The percentage comes from the constant, so no manual coefficient may be sent beside it.
    QVERIFY(d.Summ_Koeff.isNull());
    QCOMPARE(d.ZnakCnstItem.toString(), QString());
    QVERIFY(d.Summ_UseSys);
    QCOMPARE(SummFormulaText(d, QStringLiteral("НДС")),
             aptext::BaseSysSum + "/(100- ([НДС])%) - " + aptext::BaseSysSum);
    // With a number other than 0 the operator is written again; it was kept in the entry all
    // along.
    e.reverse.k = 2;
    e.writeTo(d);
    QCOMPARE(d.ZnakCnstItem.toString(), QStringLiteral("-"));
    QCOMPARE(d.K_CnstItem.toDouble(), 2.0);
    // Opened again, both pages take the constant and its operator.
    const SummEntry back = SummEntry::from(d);
    // Both percentage pages are filled although the record was written from the reverse one, so
    // changing between the two kinds keeps the constant.
    QVERIFY(back.percent.byConstant && back.reverse.byConstant);
    QCOMPARE(back.percent.znak, QStringLiteral("-"));
    QCOMPARE(back.cnstItem, qint64(7));
}

void tst_SummFormulas::amountNeedsAValue() {
    // The coefficient is what is required: an addend, even one given as 0, does not make up for
    // it.
    QCOMPARE(WareAmountEntry::from(Value(), QStringLiteral("0")).check().text, aptext::NoValueEntered);
    // A coefficient of 0 is accepted here, whereas a linear term with an operator is refused at 0.
    QVERIFY(WareAmountEntry::from(0, 3).check().passed());
    // A text with a decimal comma counts as a value, and the addend may be left empty.
    QVERIFY(WareAmountEntry::from(QStringLiteral("1,5"), Value()).check().passed());
}

RAVEL_TEST_GUILESS_MAIN(tst_SummFormulas)

} // namespace tst_summformulas

#include "tst_summformulas.moc"
