#include "core/TDM.h"
#include "documents/TDAcc.h"
#include "documents/TFinalAct.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/documents/DocWareOperation.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_pricedwindows {

using namespace ravel;
using ravel::test::child;

// The `show` functions return nothing, so the window is looked up by its type after the call. The
// result is a plain pointer that does not own the window: after a click on OK the window destroys
// itself, and the pointer must not be used again until it is reassigned.
template <class Window>
Window* openDoc(void (*show)(QWidget*, const TDocPrintParams&, ClientDataSet*, ClientDataSet*),
                QWidget* notify, const TDocPrintParams& p) {
    show(notify, p, nullptr, nullptr);
    return test::DocWindowFixture::shown<Window>();
}

// Names come without their "ed" prefix: "Doc_Num" reaches the editor "edDoc_Num". setText replaces
// the whole text, emits textChanged but not textEdited, and works on a read-only editor too, so
// typing through here cannot show that an editor refuses input.
void typeInto(QWidget& w, const std::initializer_list<std::pair<const char*, QString>>& typed) {
    for (const auto& [field, text] : typed)
        child<QLineEdit>(w, QByteArray(QByteArray("ed") + field).constData())->setText(text);
}

// Longer than the ten characters the bill's measure once kept.
const QString LongMeasure = QStringLiteral("упаковка (коробка по 24 шт.)");

class tst_PricedWindows : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fx;

private Q_SLOTS:
    // Once initTestCase fails, Qt Test runs none of the test functions, so they can rely on a
    // started fixture.
    void initTestCase() { QVERIFY(m_fx.start(true)); }
    void cleanupTestCase() { m_fx.stop(); }

    // A new act: the default organisation performs it at its default rate in the business currency, one
    // line per operation line. Typed representatives, another rate and a typed price are saved; opened
    // again the act shows its rate and the prices worked out from the stored sums; opened to print only,
    // OK saves nothing.
    void actSavedAndReadBack() {
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fx.oper());
        auto* w = openDoc<TFinalAct>(&ShowDocFinalAct, &notify, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новый акт приемки"));
        QVERIFY(child<QLineEdit>(*w, "edOrgName")->text().startsWith(QStringLiteral("ООО «Торговый дом")));
        QCOMPARE(child<QComboBox>(*w, "cbVAT")->currentText(), QStringLiteral("18"));
        QVERIFY(child<QComboBox>(*w, "cbDocCur")->currentIndex() >= 0);
        typeInto(*w, {{"Doc_Num", QStringLiteral("А-5")},
                      {"customer", QStringLiteral("ООО «Заказчик»")},
                      {"CusPerson", QStringLiteral("Иванов И. И.")},
                      {"performer", QStringLiteral("Петров П. П.")}});
        // The rate changes before the price is typed, so the sum checked below must already use 20
        // and not the default 18.
        child<QComboBox>(*w, "cbVAT")->setEditText(QStringLiteral("20"));
        ClientDataSet& lines = w->model().lines();
        QCOMPARE(lines.recordCount(), 3);
        // The first line is the one to edit: the read-back below looks at the current record of
        // the stored lines without moving through them.
        lines.first();
        lines.edit();
        lines.fieldByName("Price")->setValue(Value(Currency::fromDouble(100)));
        lines.post();
        // The sum includes the tax: 5 units at 100 make 500, and 20% of that adds 100, which gives
        // 600.
        QCOMPARE(lines.fieldByName("SummWare")->value().toCurrency(), Currency::fromDouble(600));
        // The QPointer turns null when the window is destroyed. Destruction comes through the
        // event loop, so QTRY_VERIFY keeps processing events until it happens or the wait times
        // out.
        QPointer<TFinalAct> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];

        // A separate data set is filled from the server, so these checks see what was stored and
        // not what the closed window held in memory.
        ClientDataSet h;
        test::DocWindowFixture::readBack(h, "dsDoc_FinalAct", "@id_FinalAct", id);
        QCOMPARE(h.recordCount(), 1);
        QCOMPARE(h.fieldByName("Doc_Num")->asString(), QStringLiteral("А-5"));
        QCOMPARE(h.fieldByName("customer")->asString(), QStringLiteral("ООО «Заказчик»"));
        QCOMPARE(h.fieldByName("CusPerson")->asString(), QStringLiteral("Иванов И. И."));
        QCOMPARE(h.fieldByName("performer")->asString(), QStringLiteral("Петров П. П."));
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 20.0);
        QVERIFY(!h.fieldByName("DocCurName")->asString().isEmpty());
        ClientDataSet l;
        test::DocWindowFixture::readBack(l, "dsDoc_FinalActWare", "@id_FinalAct", id);
        QCOMPARE(l.recordCount(), 3);
        QCOMPARE(l.fieldByName("SummWare")->asFloat(), 600.0);

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openDoc<TFinalAct>(&ShowDocFinalAct, &notify, again);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Акт приемки №А-5"));
        QCOMPARE(child<QComboBox>(*w, "cbVAT")->currentText(), QStringLiteral("20"));
        // This reference belongs to the model of the window now open and must not be used after
        // the close below.
        ClientDataSet& stored = w->model().lines();
        stored.first();
        QCOMPARE(stored.fieldByName("Price")->value().toCurrency(), Currency::fromDouble(100));
        // The stored 600 splits back into 100 of tax and 500 without it; 500 over 5 units is the
        // price of 100 checked above.
        QCOMPARE(stored.fieldByName("VATVal")->value().toCurrency(), Currency::fromDouble(100));
        w->close();

        // Only this flag changes; the id stays, so the same act opens again and the title gains
        // its read-only ending.
        again.ReadOnly = true;
        w = openDoc<TFinalAct>(&ShowDocFinalAct, &notify, again);
        QCOMPARE(w->windowTitle(), QStringLiteral("Акт приемки №А-5, только чтение"));
        // Opened to print, it takes no typing, no choice and no line action.
        QVERIFY(child<QLineEdit>(*w, "edcustomer")->isReadOnly());
        QVERIFY(child<QLineEdit>(*w, "edDoc_Num")->isReadOnly());
        // The line edits above turn read-only, which still lets their text be selected and copied,
        // while the date, the rate and the button are disabled outright.
        QVERIFY(!child<QWidget>(*w, "edDoc_Date")->isEnabled());
        QVERIFY(!child<QComboBox>(*w, "cbVAT")->isEnabled());
        QVERIFY(!child<QPushButton>(*w, "BitBtn3")->isEnabled());
        // The message carries the action's name, since the failing line alone would not tell which
        // of the four was still enabled.
        for (QAction* a : {w->actions().aAddWare, w->actions().aDelWare, w->actions().aClearWare,
                           w->actions().aCalcAmount})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        auto* grid = child<DataGrid>(*w, "DBGridEh1");
        // With NoEditTriggers no click or key press opens a cell editor, so the lines cannot be
        // changed in the grid either.
        QCOMPARE(grid->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(child<QWidget>(*w, "RxSpeedButton1")->isEnabled());
        alive = w;
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
    }

    // An operation charged by its sum alone (a ware at 40 with no quantity) makes an act and a bill of that
    // one line: neither drops it as the shipping documents drop a line with nothing left to ship.
    void sumOnlyLineKept() {
        // The empty Value is the quantity. It has to reach the document's Amount as null, while 40
        // arrives as its sum.
        const qint64 oper = test::SaveDocWareOperation(m_fx.server(), 1, {{Value(), 40.0, 40.0}});
        QVERIFY(oper > 0);
        test::DocStandIn notify;
        const TDocPrintParams p = test::DocWindowFixture::forOperation(oper);
        for (const bool bill : {false, true}) {
            // The two branches give unrelated pointer types. Casting one to QWidget* provides the
            // common type the conditional operator needs.
            QWidget* w = bill ? static_cast<QWidget*>(openDoc<TDAcc>(&ShowDocDAcc, &notify, p))
                              : openDoc<TFinalAct>(&ShowDocFinalAct, &notify, p);
            QVERIFY(w);
            // Here `w` is a plain QWidget without `model()`, so the lines are reached through the
            // grid that both windows name alike.
            const auto* grid = child<DataGrid>(*w, "DBGridEh1");
            ClientDataSet& lines = *grid->dataSet();
            QCOMPARE(lines.recordCount(), 1);
            lines.first();
            QCOMPARE(lines.fieldByName("SummWare")->asFloat(), 40.0);
            // The Value itself is tested for null, so a quantity filled in as 0 or 1 would fail
            // here.
            QVERIFY(lines.fieldByName("Amount")->value().isNull());
            // The lines' total stands under them.
            QCOMPARE(grid->footerText(grid->columnOfField(QStringLiteral("SummWare")), 0),
                     QStringLiteral("40,00"));
            w->close();
        }
    }

    // A new bill: the default organisation's codes, signatures and default bank (its code with the leading
    // zero), the representative's place left to type for customer and payer. A typed quantity rescales its
    // line and a measure name longer than ten characters is kept whole; the codes are stored as numbers and
    // shown again with their digits.
    void billSavedAndReadBack() {
        test::DocStandIn notify;
        TDocPrintParams p = test::DocWindowFixture::forOperation(m_fx.oper());
        auto* w = openDoc<TDAcc>(&ShowDocDAcc, &notify, p);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новый счет"));
        // The code has nine digits. Kept as the number 44525225 it loses its leading zero, so the
        // window has to pad it again for display.
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("044525225"));
        QCOMPARE(child<QLineEdit>(*w, "edKPP")->text(), QStringLiteral("771501001"));
        QCOMPARE(child<QLineEdit>(*w, "edINN")->text(), QStringLiteral("7715123456"));
        QCOMPARE(child<QLineEdit>(*w, "edChif")->text(), QStringLiteral("Соколов Андрей Викторович"));
        QCOMPARE(child<QLineEdit>(*w, "edAcc2")->text(), QStringLiteral("30101810400000000225"));
        QCOMPARE(child<QComboBox>(*w, "cbVAT")->currentText(), QStringLiteral("18"));
        typeInto(*w, {{"Doc_Num", QStringLiteral("С-9")},
                      {"customer", QStringLiteral("ООО «Заказчик»")},
                      {"Payer", QStringLiteral("ООО «Плательщик»")},
                      {"BIK", QStringLiteral("042908612")}});
        ClientDataSet& lines = w->model().lines();
        lines.first();
        // The old sum is taken before the edit, as the expected values below are all worked out
        // from it.
        const double was = lines.fieldByName("SummWare")->asFloat();
        lines.edit();
        lines.fieldByName("Amount")->setValue(Value(10.0));
        lines.fieldByName("MesName")->setValue(Value(LongMeasure));
        lines.post();
        // The quantity goes from 5 to 10 at an unchanged price, so the sum doubles. QCOMPARE
        // compares doubles with a small relative tolerance.
        QCOMPARE(lines.fieldByName("SummWare")->asFloat(), was * 2);
        QPointer<TDAcc> alive(w);
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
        const qint64 id = notify.saved()[0];

        ClientDataSet h;
        test::DocWindowFixture::readBack(h, "dsDoc_DAcc", "@id_Account", id);
        QCOMPARE(h.recordCount(), 1);
        // BIK is typed as "042908612" but expected without its zero, because the column holds a
        // number. KPP, INN, Acc1 and Buh were never typed: they show that the defaults are saved
        // along with the typed values.
        const std::pair<const char*, QString> stored[] = {{"Doc_Num", QStringLiteral("С-9")},
                                                          {"customer", QStringLiteral("ООО «Заказчик»")},
                                                          {"Payer", QStringLiteral("ООО «Плательщик»")},
                                                          {"BIK", QStringLiteral("42908612")},
                                                          {"KPP", QStringLiteral("771501001")},
                                                          {"INN", QStringLiteral("7715123456")},
                                                          {"Acc1", QStringLiteral("40702810938000012345")},
                                                          {"Buh", QStringLiteral("Белова Ирина Николаевна")}};
        // Comparing as strings lets one loop cover numeric and text columns; the field name is the
        // failure message.
        for (const auto& [field, text] : stored)
            QVERIFY2(h.fieldByName(field)->asString() == text, field);
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 18.0);
        ClientDataSet l;
        test::DocWindowFixture::readBack(l, "dsDoc_DAccWare", "@id_Account", id);
        QCOMPARE(l.recordCount(), 3);
        QCOMPARE(l.fieldByName("Amount")->asFloat(), 10.0);
        QCOMPARE(l.fieldByName("MesName")->asString(), LongMeasure);

        TDocPrintParams again = test::DocWindowFixture::forDocument(id);
        w = openDoc<TDAcc>(&ShowDocDAcc, &notify, again);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Счет №С-9"));
        QCOMPARE(child<QLineEdit>(*w, "edBIK")->text(), QStringLiteral("042908612"));
        ClientDataSet& shown = w->model().lines();
        shown.first();
        // The stored sum is twice `was` for 10 units, so the price is was * 2 / 10 = was / 5. No
        // tax is taken out of it, unlike in the act.
        QCOMPARE(shown.fieldByName("Price")->value().toCurrency(), Currency::fromDouble(was / 5));
        alive = w;
        // Nothing was edited since opening, so OK closes the window and the list of saved ids does
        // not grow.
        QTest::mouseClick(child<QPushButton>(*w, "btnOk"), Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(notify.saved().size(), 1);
    }
};

RAVEL_TEST_MAIN(tst_PricedWindows)

} // namespace tst_pricedwindows

#include "tst_pricedwindows.moc"
