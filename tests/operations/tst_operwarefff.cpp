/*
 * Drives the real opening-balance window from outside: each test opens it with ShowOperWare_FFF,
 * finds it again among the top-level widgets, presses its buttons and actions, and then checks
 * both the model and the rows on the server. Two dialogs are replaced by scripts: object choices
 * come from a prepared queue, and message boxes are answered and logged by MessageScript. The
 * fixture's server is started before each test and stopped after it, so a test sees no operations
 * saved by another. Answers must be queued before the click that consumes them.
 */
#include "catalogs/currencies/TfCurSelector.h"
#include "core/TDM.h"
#include "operations/TfOperOldData.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare_FFF.h"
#include "operations/ware/TfOperWare_FFF.h"
#include "operations/ware/WareEditors.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/operations/OperFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace tst_operwarefff {

using namespace ravel;
using namespace ravel::test;

// The ware opening balance in its window against the stand-in server; the object selector answers from a
// script.

TOperWare_FFF* editor() {
    // A window marked WA_DeleteOnClose is passed over, so it counts as gone even while its object
    // still exists. With two editors open the result depends on the order of topLevelWidgets(), so
    // a test that needs a particular one must search for it itself.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare_FFF*>(w); e && !e->testAttribute(Qt::WA_DeleteOnClose))
            return e;
    return nullptr;
}

TfOperWare_FFF::ObjectPicker picker(QList<TSelectedObj> answers) {
    // The queue is held by a shared pointer so that copies of the returned lambda consume one
    // common list instead of each starting again from the first answer.
    auto queue = std::make_shared<QList<TSelectedObj>>(std::move(answers));
    return [queue](QWidget*, TSelectedObj& sel, quint16, int, int, int) {
        // An exhausted queue returns false and leaves sel untouched. The kind of object asked for
        // is ignored, so the answers must stand in the order in which the test triggers the
        // choices.
        if (queue->isEmpty())
            return false;
        sel = queue->takeFirst();
        return true;
    };
}

TSelectedObj obj(quint8 kind, qint64 id, const QString& name) {
    TSelectedObj s;
    s.id_Bsn = Value(OperFixture::Trade);
    s.BsnName = QStringLiteral("Торговый дом");
    s.ID = Value(id);
    s.ObjType = kind;
    s.Name = name;
    return s;
}

class tst_OperWareFFF : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterWareEditors(); }
    void init() { f.start(); }
    void cleanup() {
        // Windows are gathered first and deleted afterwards, while the server is still running.
        // QPointer turns null if deleting one window destroys another in the list, and deleting
        // null does nothing. Unlike editor(), this also takes windows marked WA_DeleteOnClose.
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TOperWare_FFF*>(w))
                open.append(w);
        qDeleteAll(open);
        f.stop();
    }

    void openingBalanceOfTwoLines();
    void aWareStandsOnceAndACurrencyIsNeeded();
    void readOnlyCannotChangeOrSendLines();
    void changesNameOnlyWhatTheUserChanged();

private:
    OperFixture f;
};

// Two wares into the main warehouse: saved by OK with no visa question, read back as entered.
void tst_OperWareFFF::openingBalanceOfTwoLines() {
    TOperParamz p;
    ShowOperWare_FFF(nullptr, p);
    TOperWare_FFF* w = editor();
    QVERIFY(w);
    auto* fr = child<TfOperWare_FFF>(w, "fOperWare1");
    QCOMPARE(child<QComboBox>(fr, "cbOperTypeIn")->currentText(), OperTexts::TypeIn);
    QVERIFY(!child<QComboBox>(fr, "cbOperTypeIn")->isEnabled());
    // Consumed in order: the warehouse by BitBtn4, then one ware by each aAddWare.
    fr->pickObject = picker({obj(3, OperFixture::Warehouse, "Основной склад"), obj(8, 4, "Вода минеральная"),
                             obj(8, 2, "Мука пшеничная")});
    child<QPushButton>(fr, "BitBtn4")->click();
    fr->actions().aAddWare->trigger();
    // setCell writes to the current line, here the one just added, so its amount and price must be
    // set before the next ware is added.
    fr->model().setCell("AmountOper", Value(24.0));
    fr->model().setCell("PriceOper", Value(30.0));
    fr->actions().aAddWare->trigger();
    fr->model().setCell("AmountOper", Value(5.5));
    fr->model().setCell("PriceOper", Value(42.0));
    child<TfCurSelector>(fr, "fCurSelector1")->SetCurID(Value(1));
    // No answer is scripted, as no box is expected; the empty log below proves that none appeared.
    MessageScript boxes;
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(boxes.log().size(), 0);
    // Closing may finish after click() returns, so the check is repeated while events are
    // processed.
    QTRY_VERIFY(!editor());
    const qint64 id = f.count("SELECT MAX(id_Oper) FROM op_Oper2");
    QCOMPARE(f.count("SELECT OperVid FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(101));
    // PriceOper_m4 holds the price times 10000: 24 * 300000 + 5.5 * 420000 = 9510000, which
    // divided by 10000 gives 951, the sum the reopened window must show further down.
    QCOMPARE(
        f.server
            ->scalar("SELECT TOTAL(AmountOper * PriceOper_m4) / 10000 FROM op_OperWare WHERE id_Oper = ?",
                     {id})
            .toDouble(),
        24 * 30 + 5.5 * 42.0);

    p.id_Oper = static_cast<int>(id);
    ShowOperWare_FFF(nullptr, p);
    w = editor();
    QCOMPARE(w->windowTitle(), WareTexts::CapWareNo + QString::number(id));
    fr = child<TfOperWare_FFF>(w, "fOperWare1");
    QCOMPARE(fr->model().cdsOperWare.recordCount(), 2);
    QCOMPARE(child<QLineEdit>(fr, "edSrcName")->text(), QStringLiteral("Основной склад"));
    QVERIFY(!fr->model().IsModified());
    // "Исходные данные" shows the stored balance (it stayed blank); a new one has nothing to show there.
    const auto sourceData = [](TfOperWare_FFF* frame) {
        const StringGrid& grid = *child<TfOperOldData>(frame, "fOperOldData1")->grid();
        // Row 0 is skipped, so a grid with no further rows gives an empty list, which is what the
        // new balance is compared with.
        QStringList lines;
        for (int r = 1; r < grid.rowCount(); ++r)
            lines << grid.cell(0, r) + QStringLiteral(": ") + grid.cell(1, r);
        return lines;
    };
    const QStringList shown = sourceData(fr);
    QVERIFY2(shown.contains(OperTexts::LblWarehouse + QStringLiteral(": Основной склад")),
             qPrintable(shown.join('|')));
    QVERIFY2(shown.contains(
                 OperTexts::LblBusiness + QStringLiteral(": ") +
                 f.server->scalar("SELECT Name FROM Bsn_Business WHERE id_business = ?", {OperFixture::Trade})
                     .toString()),
             qPrintable(shown.join('|')));
    QVERIFY2(shown.contains(OperTexts::LblSumm + QStringLiteral(": 951 руб.")), qPrintable(shown.join('|')));
    ShowOperWare_FFF(nullptr, TOperParamz());
    TOperWare_FFF* fresh = nullptr;
    // The stored balance's window is still open, so editor() could return either of the two; this
    // search excludes w.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare_FFF*>(top);
            e && e != w && !e->testAttribute(Qt::WA_DeleteOnClose))
            fresh = e;
    QVERIFY(fresh);
    QCOMPARE(sourceData(child<TfOperWare_FFF>(fresh, "fOperWare1")), QStringList());
}

void tst_OperWareFFF::aWareStandsOnceAndACurrencyIsNeeded() {
    TOperParamz p;
    ShowOperWare_FFF(nullptr, p);
    TOperWare_FFF* w = editor();
    auto* fr = child<TfOperWare_FFF>(w, "fOperWare1");
    fr->pickObject = picker({obj(3, OperFixture::Warehouse, "Основной склад"), obj(8, 4, "Вода минеральная"),
                             obj(8, 4, "Вода минеральная")});
    child<QPushButton>(fr, "BitBtn4")->click();
    fr->actions().aAddWare->trigger();
    MessageScript boxes;
    // The first Ok answers the refusal of the repeated ware, the second the missing currency when
    // btnOk is pressed.
    boxes.answer(MessageButton::Ok).answer(MessageButton::Ok);
    fr->actions().aAddWare->trigger();
    QCOMPARE(fr->model().cdsOperWare.recordCount(), 1);
    fr->model().setCell("AmountOper", Value(1.0));
    fr->model().setCell("PriceOper", Value(0.0));
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(boxes.texts(), QStringList({OperTexts::TxtWareAgainFFF, OperTexts::TxtNoOperCur}));
    QCOMPARE(boxes.log().at(1).caption, OperTexts::CapNotAll);
    // The failed check leaves the same window open with its input.
    QVERIFY(editor() == w);
}

// An opening balance opened read only: neither the tool bar nor the model changes its lines, and a saved
// comment leaves the stored lines as they were.
void tst_OperWareFFF::readOnlyCannotChangeOrSendLines() {
    TOperParamz p;
    p.id_Oper = 2; // the demo opening balance: sugar and flour
    p.ReadOnly = true;
    ShowOperWare_FFF(nullptr, p);
    TOperWare_FFF* w = editor();
    auto* fr = child<TfOperWare_FFF>(w, "fOperWare1");
    QVERIFY(!fr->actions().aAddWare->isEnabled());
    QVERIFY(!fr->actions().aDelWare->isEnabled());
    QVERIFY(!fr->actions().aClearWare->isEnabled());
    // Both calls must have no effect: the two lines remain and the change count stays 0.
    fr->model().clear();
    fr->model().setCell("AmountOper", Value(1.0));
    QCOMPARE(fr->model().cdsOperWare.recordCount(), 2);
    QCOMPARE(fr->model().cdsOperWare.changeCount(), 0);
    fr->model().operCur = Value(1);
    fr->model().operCurName = QStringLiteral("RUB");
    fr->model().setHeader("OpComment", Value(QStringLiteral("Остаток на складе, сверено")));
    QVERIFY(fr->model().StoreOper());
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = 2"), qint64(2));
    // The line count alone would miss an overwritten amount; the total shows that the 1.0 tried
    // above never reached the server.
    QCOMPARE(f.server->scalar("SELECT TOTAL(AmountOper) FROM op_OperWare WHERE id_Oper = 2").toDouble(),
             300.0);
}

// Catches the confirmation of a stored balance naming what the editor wrote as it opened: its "Koeff", sent
// empty and set to 0, listed as «изменено Суть операции» when only a price was changed.
void tst_OperWareFFF::changesNameOnlyWhatTheUserChanged() {
    // Must run before the window opens, so that the editor loads an empty Koeff.
    f.server->execute("UPDATE op_Oper2 SET Koeff = NULL WHERE id_Oper = 2");
    TOperParamz p;
    p.id_Oper = 2; // the demo opening balance: sugar and flour
    ShowOperWare_FFF(nullptr, p);
    TOperWare_FFF* w = editor();
    QVERIFY(w);
    auto* fr = child<TfOperWare_FFF>(w, "fOperWare1");
    QCOMPARE(fr->model().changeList(), QStringList());
    OperWareFFFModel& model = fr->model();
    // Makes ware 1 the current line, the one that setCell changes below.
    QVERIFY(model.cdsOperWare.locate("id_Goods", Value(1)));
    const double price = model.cdsOperWare.fieldByName("PriceOper")->value().toDouble();
    model.setCell("PriceOper", Value(price + 10));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY(!editor());
    // Compared whole: a header field named besides the lines would lengthen the text, and a second
    // box would add an entry.
    QCOMPARE(boxes.texts(), QStringList{WareTexts::TxtChanged + WareTexts::TxtLinesChanged + "\r\n"});
    QCOMPARE(f.server->scalar("SELECT PriceOper_m4 FROM op_OperWare WHERE id_Oper = 2 AND id_Goods = 1")
                 .toDouble(),
             (price + 10) * 10000);
}

RAVEL_TEST_MAIN(tst_OperWareFFF)

} // namespace tst_operwarefff

#include "tst_operwarefff.moc"
