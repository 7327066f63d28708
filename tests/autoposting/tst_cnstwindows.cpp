/*
 * Drives the windows for autoposting constants the way a user would: actions are triggered,
 * scripted answers go to the dialogs and message boxes that open, and the outcome is compared both
 * on screen and, for edits, in the server's table. Each test begins by storing its rows directly
 * through the server of a fresh case, and then opens the list, the picker, the sum dialog or the
 * archive that has to read them back. A script object has to exist before the action or call that
 * opens its dialog, because that call returns only once the dialog is closed.
 */
#include "archive/frame/TfArc.h"
#include "autoposting/AutopostingOpeners.h"
#include "autoposting/constants/TCnstItemSelector.h"
#include "autoposting/constants/TfCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/TInputSumm.h"
#include "core/Openers.h"
#include "core/model/TParamBlnc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace tst_cnstwindows {

using namespace ravel;
using ravel::test::child;

// The constants list, its picker and the sum formula dialog offscreen against the server, as the plain user
// who keeps constants (right 10) in the trade business only.
constexpr qint64 Trade = 1;
// The user lacks the right to constants here, so rows stored under this business are the ones that
// must stay out of a list.
constexpr qint64 Production = 2;

// QtTest runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a "_data" table. The helpers are ordinary private methods so that they are not run
// as tests.
class tst_CnstWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addEditDeleteThroughTheServer();
    void refusedSaveAndDeletionAreShown();
    void noBusinessDisablesAdding_data();
    void noBusinessDisablesAdding();
    void pickerStartsOnTheFirstRowForAnUnknownId();
    void sumDialogShowsTheConstantAndChecksAll();
    void archiveSidePanelListsItsBusinesssConstants();

private:
    TfCnstItem* openList(qint64 business);
    QStringList names(TfCnstItem& list) const;
    qint64 addConstant(qint64 business, const QString& name, double value) const;

    // Replaced for each test. The exact comparisons of list contents count on no constants being
    // left from the test before.
    std::unique_ptr<test::ClientCase> m_case;
};

void tst_CnstWindows::init() {
    m_case = std::make_unique<test::ClientCase>();
    QVERIFY(m_case->logIn(QStringLiteral("user")));
}

// The openers are reached through a static get(), not through the case, so resetting the case
// alone would leave what a test registered to the next one.
void tst_CnstWindows::cleanup() {
    Openers::get().clear();
    m_case.reset();
}

// The frame is built on the case's host and no test deletes it, so the pointer is for use within
// the test only.
TfCnstItem* tst_CnstWindows::openList(qint64 business) {
    auto* list = new TfCnstItem(m_case->host.get());
    list->Load(business);
    return list;
}

// Walks the rows by record number, which starts at 1, and so moves the list's current row:
// afterwards the last row is current. A caller that needs another row has to locate it again. An
// empty list gives an empty result.
QStringList tst_CnstWindows::names(TfCnstItem& list) const {
    QStringList out;
    ClientDataSet& rows = list.rows();
    for (int i = 1; i <= rows.recordCount(); ++i) {
        rows.setRecNo(i);
        out.append(rows.fieldByName(QStringLiteral("Name"))->value().toString());
    }
    return out;
}

// Writes to the table directly, bypassing the input box and its checks, so the upper-case NameKey
// has to be filled here. The id is read back as the largest one, which holds as long as ids grow
// and nothing else inserts in between. Call it before openList(), which loads the rows once.
qint64 tst_CnstWindows::addConstant(qint64 business, const QString& name, double value) const {
    m_case->server->execute("INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val, DateCreate, Disabled) "
                            "VALUES (?, ?, ?, ?, 0, 0)",
                            {business, name, name.toUpper(), value});
    return m_case->server->scalar("SELECT MAX(id_CnstItem) FROM AP_CnstItem").toInt();
}

// The input box is answered as a user types; the new constant and then the edited one stay current, and the
// value shows and copies with four decimals.
void tst_CnstWindows::addEditDeleteThroughTheServer() {
    // Stored before "Альфа" is added, so the expected order below is by name and not by insertion.
    addConstant(Trade, QStringLiteral("Бета"), 2);
    TfCnstItem* list = openList(Trade);
    // The returned closure holds copies of both strings, because it runs later, inside the dialog,
    // when the parameters of typeIn are gone.
    auto typeIn = [](const QString& name, const QString& value) {
        return [name, value](QDialog& box) {
            child<QLineEdit>(box, "Edit1")->setText(name);
            child<QLineEdit>(box, "RxCalcEdit2")->setText(value);
            box.accept();
        };
    };
    {
        ModalScript modal;
        modal.add(typeIn(QStringLiteral("Альфа"), QStringLiteral("1,5")));
        list->actions().aAdd->trigger();
        // Nothing pending means the input box did open and used its answer.
        QCOMPARE(modal.pending(), 0);
    }
    QCOMPARE(names(*list), (QStringList{"Альфа", "Бета"}));
    // names() has left "Бета" current, so the new row must be found again before its id is taken.
    list->rows().locate(QStringLiteral("Name"), QStringLiteral("Альфа"));
    const Value alpha = list->currentId();
    QCOMPARE(list->rows().fieldByName(QStringLiteral("Val"))->value().toDouble(), 1.5);
    auto* grid = child<DataGrid>(*list, "grid");
    grid->setCurrentColumn(1);
    list->cnstActions().aCopyValue->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,5000"));

    {
        ModalScript modal;
        // The new name sorts after "Бета", so the row changes place, while the query by the old id
        // shows that the same record was updated.
        modal.add(typeIn(QStringLiteral("Яблоко"), QStringLiteral("3")));
        list->actions().aEdit->trigger();
    }
    QCOMPARE(names(*list), (QStringList{"Бета", "Яблоко"}));
    QCOMPARE(list->currentId(), alpha);
    QCOMPARE(m_case->server->scalar("SELECT Val FROM AP_CnstItem WHERE id_CnstItem = ?", {alpha}).toDouble(),
             3.0);

    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        // The row deleted is "Яблоко", the last one, where names() stopped.
        list->actions().aDel->trigger();
        QCOMPARE(box.texts(), (QStringList{aptext::CnstAskDeleteOne}));
    }
    QCOMPARE(names(*list), (QStringList{"Бета"}));
}

// The server refuses a name another constant has and keeps a constant a template's sum uses: both are said.
void tst_CnstWindows::refusedSaveAndDeletionAreShown() {
    addConstant(Trade, QStringLiteral("Альфа"), 1);
    const qint64 used = addConstant(Trade, QStringLiteral("Гамма"), 5);
    // Three linked rows make the constant count as used: object 1, its item 1, and that item's
    // sum, which refers to "Гамма".
    m_case->server->execute("INSERT INTO AP_Obj (id_AP_Obj, id_business, Name) VALUES (1, 1, 'У')");
    m_case->server->execute("INSERT INTO AP_ObjItem (id_ObjItem, id_AP_Obj, OperVid) VALUES (1, 1, 2)");
    m_case->server->execute("INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, id_CnstItem) VALUES (1, 0, ?)",
                            {used});
    TfCnstItem* list = openList(Trade);
    {
        ModalScript modal;
        modal.add([](QDialog& box) {
            child<QLineEdit>(box, "Edit1")->setText(QStringLiteral("Альфа"));
            box.accept();
        });
        // Both scripts are needed at once: the first accepts the input box with the taken name,
        // the second answers the refusal that follows.
        MessageScript box;
        box.answer(MessageButton::Ok);
        list->actions().aAdd->trigger();
        QCOMPARE(box.texts(), (QStringList{aptext::CnstNotSaved}));
    }
    QCOMPARE(names(*list), (QStringList{"Альфа", "Гамма"}));
    auto* grid = child<DataGrid>(*list, "grid");
    list->cnstActions().aSelAll->trigger();
    QCOMPARE(grid->selectedKeys().size(), 2);
    {
        MessageScript box;
        // Yes answers the question about 2 constants, Ok the report that 1 was kept. The deletion
        // is not all or nothing: "Альфа" goes although "Гамма" is refused.
        box.answer(MessageButton::Yes).answer(MessageButton::Ok);
        list->actions().aDel->trigger();
        QCOMPARE(box.texts(), (QStringList{aptext::CnstAskDeleteMany.arg(2), aptext::CnstNotDeleted.arg(1)}));
    }
    QCOMPARE(names(*list), (QStringList{"Гамма"}));
}

// Adding depends on a business being chosen, not on the right to it: -1 and 0 disable it, while 1
// and 2 enable it.
void tst_CnstWindows::noBusinessDisablesAdding_data() {
    QTest::addColumn<qint64>("business");
    QTest::addColumn<bool>("canAdd");
    QTest::newRow("none chosen") << qint64(-1) << false;
    QTest::newRow("business 0") << qint64(0) << false;
    QTest::newRow("trade") << Trade << true;
    // Without right 10 the server lists nothing, whatever is stored.
    QTest::newRow("production, no right") << Production << true;
}

void tst_CnstWindows::noBusinessDisablesAdding() {
    QFETCH(qint64, business);
    QFETCH(bool, canAdd);
    // Gives the empty list a meaning: for the first three rows this constant belongs to another
    // business, and for the last one the user may not see it.
    addConstant(Production, QStringLiteral("Чужой"), 1);
    TfCnstItem* list = openList(business);
    QCOMPARE(list->actions().aAdd->isEnabled(), canAdd);
    QVERIFY(list->listEmpty());
    QVERIFY(!list->actions().aEdit->isEnabled());
    QVERIFY(!list->actions().aDel->isEnabled());
    QVERIFY(!list->cnstActions().aExcelExp->isEnabled());
}

void tst_CnstWindows::pickerStartsOnTheFirstRowForAnUnknownId() {
    addConstant(Trade, QStringLiteral("Альфа"), 1.25);
    const qint64 beta = addConstant(Trade, QStringLiteral("Бета"), 2);
    // No stored constant has this id. The id goes in as the row to start on, and the name and
    // value come back.
    qint64 id = 999;
    QString name;
    double value = 0;
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            // The script hands over a plain QDialog; the cast relies on SelectCnstItem opening a
            // TCnstItemSelector.
            auto& picker = static_cast<TCnstItemSelector&>(d);
            QCOMPARE(picker.frame().currentName(), QStringLiteral("Альфа"));
            QVERIFY(child<QPushButton>(d, "btnOk")->isEnabled());
            d.accept();
        });
        QVERIFY(SelectCnstItem(Trade, id, name, value));
    }
    QCOMPARE(name, QStringLiteral("Альфа"));
    QCOMPARE(value, 1.25);
    // A known id starts the picker on its own row. Cancelling returns false and leaves the name
    // from the first call, "Альфа", untouched.
    id = beta;
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            QCOMPARE(static_cast<TCnstItemSelector&>(d).frame().currentName(), QStringLiteral("Бета"));
            d.reject();
        });
        QVERIFY(!SelectCnstItem(Trade, id, name, value));
    }
    QCOMPARE(name, QStringLiteral("Альфа"));
    // An empty list gives nothing to pick.
    ModalScript modal;
    modal.add([](QDialog& d) {
        QVERIFY(!child<QPushButton>(d, "btnOk")->isEnabled());
        d.reject();
    });
    QVERIFY(!SelectCnstItem(Production, id, name, value));
}

// The dialog reads the constant's name from the server, offers no offset by rate for the operation sum, and
// on OK without a kind and with an empty first coefficient says both and stays open.
void tst_CnstWindows::sumDialogShowsTheConstantAndChecksAll() {
    const qint64 vat = addConstant(Trade, QStringLiteral("НДС"), 20);
    TSummData d;
    d.formType = 3;
    d.business = Trade;
    d.id_CnstItem = vat;
    d.ZnakCnstItem = QStringLiteral("+");
    d.K_CnstItem = 2;
    ModalScript modal;
    modal.add([](QDialog& dlg) {
        QCOMPARE(child<QLineEdit>(dlg, "edCnst3")->text(), QStringLiteral("НДС"));
        QCOMPARE(child<QComboBox>(dlg, "cbMode2")->currentIndex(), 1);
        auto* kind = child<QComboBox>(dlg, "cbKind");
        QCOMPARE(kind->findText(aptext::OffsetByRate), -1);
        kind->setCurrentIndex(-1);
        // With a sign chosen and no coefficient entered, the first line is incomplete, which
        // brings the second of the two messages.
        child<QComboBox>(dlg, "cbLinZnak1")->setCurrentIndex(1);
        {
            MessageScript box;
            box.answer(MessageButton::Ok).answer(MessageButton::Ok);
            dlg.accept();
            QCOMPARE(box.texts(), (QStringList{aptext::NoKindChosen, aptext::NoValueEntered}));
        }
        QVERIFY(dlg.isVisible());
        // Looked up by the entry's data, so the test does not depend on its position in the box.
        kind->setCurrentIndex(kind->findData(4));
        child<NumberSpinBox>(dlg, "edLinKoeff1")->setValue(-3);
        // Factors read as people write them, not followed by six zeros.
        QCOMPARE(child<NumberSpinBox>(dlg, "edK3")->text(), QStringLiteral("2"));
        auto* addend = child<NumberSpinBox>(dlg, "edAddend");
        // This value only checks the display, with a no-break space between thousands and three
        // decimals kept. The 5 set next is what reaches the formula.
        addend->setValue(1234.125);
        QCOMPARE(addend->text(), QStringLiteral("1\u00a0234,125"));
        addend->setValue(5);
        dlg.accept();
    });
    QVERIFY(EditAPSumFormula(QStringLiteral("Сумма"), d, false));
    // The minus of the coefficient -3 moves to the front and the addend 5 closes the text, giving
    // "-...*3%+5".
    QCOMPARE(SummFormulaText(d, {}), "-" + aptext::BaseOperSum + "*3%+5");
}

void tst_CnstWindows::archiveSidePanelListsItsBusinesssConstants() {
    addConstant(Trade, QStringLiteral("Ставка"), 20);
    addConstant(Production, QStringLiteral("Чужой"), 1);
    RegisterAutopostingOpeners();
    auto* arc = new TfArc(m_case->host.get());
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = Trade;
    // The test never calls Load() on the panel: the business reaches it through the archive's
    // parameters. The defaults are filled in first and the business set over them.
    arc->SetParams(p);
    auto* panel = child<TfCnstItem>(*arc, "fCnstItem");
    QCOMPARE(panel->business(), Trade);
    QCOMPARE(names(*panel), (QStringList{"Ставка"}));
    QVERIFY(panel->actions().aAdd->isEnabled());
}

RAVEL_TEST_MAIN(tst_CnstWindows)

} // namespace tst_cnstwindows

#include "tst_cnstwindows.moc"
