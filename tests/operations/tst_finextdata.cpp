#include "core/input/InputBoxes.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TfOperFin.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/DataSetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_finextdata {

using namespace ravel;
using Fx = test::MoneyFixture;

// The parameter values of a new finance operation, edited through their boxes in the editor's window.
class tst_FinExtData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_fx.stop(); }
    void init();
    void cleanup();

    void boxOpensOverTheEditor_data();
    void boxOpensOverTheEditor();
    void typedDateIsTaken();
    void cancelClosesWithoutChecks_data();
    void cancelClosesWithoutChecks();
    void textsLeftNumbersRight();

private:
    /// Makes the row of that type current and runs its edit through the grid, as a double click does.
    void edit(int type);

    test::MoneyFixture m_fx;
    TOperFin* m_editor = nullptr;
    DataGrid* m_grid = nullptr;
};

void tst_FinExtData::initTestCase() {
    m_fx.start();
    server::Database db;
    db.open(m_fx.server->dbPath());
    server::DemoSeed::seedAdmin(db);
    db.execute(QStringLiteral("UPDATE OP_Oper_ExtDataNames SET ParName = 'Лимит', Visible = 1, OrdNum = 2 "
                              "WHERE id_business = ? AND Type = 1 AND NumPrm = 1"),
               {Fx::Trade});
}

void tst_FinExtData::init() {
    ShowOperFin(m_fx.owner.get(), TOperParamz{});
    m_editor = Fx::editor<TOperFin>();
    QVERIFY(m_editor);
    // Away from the screen's corner, so that a box left there is told from one over the editor.
    m_editor->setGeometry(300, 200, 900, 600);
    m_editor->activateWindow();
    // The account names the business whose parameters the operation gets.
    test::child<TfOperFin>(m_editor, "fOperFin1")->applyAccount(Fx::account(Fx::Bank, "Расчетный счет"));
    m_grid = test::child<DataGrid>(test::child<TfExtDataVal>(m_editor, "fExtDataVal1"), "grdExtData");
    QCOMPARE(m_grid->dataSet()->recordCount(), 3);
}

void tst_FinExtData::cleanup() {
    delete m_editor;
    m_editor = nullptr;
    Fx::settle();
}

void tst_FinExtData::edit(int type) {
    QVERIFY(m_grid->dataSet()->locate("Type;NumPrm", {type, 1}));
    Q_EMIT m_grid->rowActivated(m_grid->dataSet()->currentRow());
}

void tst_FinExtData::boxOpensOverTheEditor_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("number") << 1;
    QTest::newRow("text") << 2;
    QTest::newRow("date") << 3;
}

// Catches a parameter's box opened at the screen's corner instead of over the editor it belongs to.
void tst_FinExtData::boxOpensOverTheEditor() {
    QFETCH(int, type);
    for (int opening = 0; opening < 2; ++opening) { // the calculator remembers where it was
        ModalScript dialogs;
        QPoint centre;
        dialogs.add([&centre](QDialog& d) {
            centre = d.frameGeometry().center();
            d.reject();
        });
        edit(type);
        QCOMPARE(dialogs.pending(), 0);
        const QPoint over = m_editor->frameGeometry().center();
        QVERIFY2((centre - over).manhattanLength() < 10,
                 qPrintable(QStringLiteral("box at %1,%2, editor at %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(over.x())
                                .arg(over.y())));
    }
}

// Catches a typed date refused as none, or landing in other sections than it was typed in.
void tst_FinExtData::typedDateIsTaken() {
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* date = test::child<OptionalDateEdit>(&d, "DateEdit1");
        date->setFocus();
        QTest::keyClicks(date, QStringLiteral("20.12.2026"));
        test::child<QPushButton>(&d, "btnOK")->click();
    });
    MessageScript boxes;
    edit(3);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_grid->dataSet()->fieldByName("DateVal")->value().toDateTime().date(), QDate(2026, 12, 20));
}

void tst_FinExtData::cancelClosesWithoutChecks_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("refusal"); // what OK says of the emptied input first
    QTest::newRow("date, Отмена") << 3 << "DateEdit1" << false << "Не введена дата";
    QTest::newRow("date, Escape") << 3 << "DateEdit1" << true << "Не введена дата";
    QTest::newRow("text, Отмена") << 2 << "Edit1" << false << "Не введено значение";
    QTest::newRow("text, Escape") << 2 << "Edit1" << true << "Не введено значение";
    QTest::newRow("number, Отмена") << 1 << "RxCalcEdit1" << false << "Не введено число";
    QTest::newRow("number, Escape") << 1 << "RxCalcEdit1" << true << "Не введено число";
}

// Catches Cancel or Escape that checks the input (and so keeps the box open) instead of closing it with
// the value as it was, also after OK refused the input once.
void tst_FinExtData::cancelClosesWithoutChecks() {
    QFETCH(int, type);
    QFETCH(QString, input);
    QFETCH(bool, escape);
    QFETCH(QString, refusal);
    QVERIFY(m_grid->dataSet()->locate("Type;NumPrm", {type, 1}));
    const Value before = m_grid->dataSet()
                             ->fieldByName(type == 1   ? "DigVal"
                                           : type == 2 ? "StrVal"
                                                       : "DateVal")
                             ->value();
    ModalScript dialogs;
    MessageScript boxes;
    int result = -1;
    dialogs.add([&](QDialog& d) {
        QWidget* field = test::child<QWidget>(&d, input.toLatin1().constData());
        if (auto* date = qobject_cast<OptionalDateEdit*>(field))
            date->clear();
        else
            qobject_cast<QLineEdit*>(field)->clear();
        boxes.answer(MessageButton::Ok);
        test::child<QPushButton>(&d, "btnOK")->click();
        QCOMPARE(boxes.texts(), QStringList{refusal});
        field->setFocus();
        if (escape)
            QTest::keyClick(field, Qt::Key_Escape);
        else
            test::child<QPushButton>(&d, "btnCancel")->click();
        result = d.result();
    });
    edit(type);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(boxes.texts(), QStringList{refusal});
    QCOMPARE(m_grid->dataSet()
                 ->fieldByName(type == 1   ? "DigVal"
                               : type == 2 ? "StrVal"
                                           : "DateVal")
                 ->value(),
             before);
}

// Catches a text value drawn at the right edge like a figure, or a figure drawn at the left.
void tst_FinExtData::textsLeftNumbersRight() {
    ClientDataSet& rows = *m_grid->dataSet();
    for (const auto& [type, value] : {std::pair{1, Value(1500.5)}, std::pair{2, Value("Д-21")},
                                      std::pair{3, Value(DateTime::fromDate(2026, 12, 20))}}) {
        QVERIFY(rows.locate("Type;NumPrm", {type, 1}));
        rows.edit();
        rows.fieldByName(type == 1 ? "DigVal" : type == 2 ? "StrVal" : "DateVal")->setValue(value);
        rows.post();
    }
    const auto alignmentOf = [&](int type) {
        [&] { QVERIFY(rows.locate("Type;NumPrm", {type, 1})); }();
        const QModelIndex cell = m_grid->model()->index(rows.currentRow(), 1);
        return m_grid->model()->data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignmentOf(1), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(alignmentOf(2), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(alignmentOf(3), Qt::Alignment(Qt::AlignRight));
}

RAVEL_TEST_MAIN(tst_FinExtData)

} // namespace tst_finextdata

#include "tst_finextdata.moc"
