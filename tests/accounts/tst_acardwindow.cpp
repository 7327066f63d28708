/*
 * Drives a TAccCard window against a scripted connection that hands out prepared packets, and
 * checks what the grid, the lists and the outgoing parameters hold. Each test queues the answers
 * with scriptLoad, opens the card for account 40, then finds widgets by object name and reads
 * them. Answers have to be queued before the action that asks for them, be it Open or a click on
 * the refresh button. A new connection and TDM surround every test, so no queued answer passes
 * from one to the next.
 */
#include "accounts/TAccCard.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace tst_acardwindow {

using namespace ravel;
using ravel::test::child;
using ravel::test::ScriptedConnection;

// "dsACard" rows: an opening text row, a rouble payment out, two rate differences, a closing text row.
DataPacket acardWindowRows() {
    DataPacket p;
    p.fields = {{QStringLiteral("OperNum"), FieldType::String, 255},
                {QStringLiteral("isRes"), FieldType::Boolean},
                {QStringLiteral("id_Oper"), FieldType::Integer},
                {QStringLiteral("OperVid"), FieldType::Integer},
                {QStringLiteral("OperSummABS_D"), FieldType::Float},
                {QStringLiteral("CurrencyOperShortName_D"), FieldType::String, 10},
                {QStringLiteral("SummSysCurABS_D"), FieldType::Float},
                {QStringLiteral("TotalRez"), FieldType::Float},
                {QStringLiteral("OperSummABS_K"), FieldType::Float},
                {QStringLiteral("CurrencyOperShortName_K"), FieldType::String, 10},
                {QStringLiteral("CAName"), FieldType::String, 255},
                {QStringLiteral("NAMEMain"), FieldType::String, 255},
                {QStringLiteral("SummSysCurABS_K"), FieldType::Float},
                {QStringLiteral("ExtInfo"), FieldType::String, 1000},
                {QStringLiteral("id_business"), FieldType::Integer},
                {QStringLiteral("is_Mirr"), FieldType::Boolean},
                {QStringLiteral("Docz"), FieldType::String, 1000}};
    // Stands for a database null: text rows carry no operation, and an operation leaves the
    // columns of its other side empty.
    const Value n;
    p.rows.append({n, true, n, n, n, n, n, n, n, n, "Касса", "Рубль", n,
                   "Входящий остаток на 01.05.2024: 500,00", 3, n, n});
    // TotalRez runs on from the opening text: 500.00 - 1234.50 = -734.50, then +4.50 gives -730.00
    // and +1.00 gives -729.00.
    p.rows.append({"15", false, 11, 2, 1234.5, "RUB", 1234.5, -734.5, n, n, "Касса", "Рубль", n, n, 3, false,
                   "договор 7"});
    // The two OperVid -1 rows have to stay adjacent to fold into one group. They differ in
    // is_Mirr, so the test can tell which of them a grid row returns.
    p.rows.append({"16", false, 12, -1, n, n, n, -730.0, 4.5, "USD", "Касса", "Рубль", 4.5, n, 3, false, n});
    p.rows.append({"17", false, 13, -1, n, n, n, -729.0, 1.0, "USD", "Касса", "Рубль", 1.0, n, 3, true, n});
    p.rows.append({n, true, n, n, n, n, n, n, n, n, "Касса", "Рубль", n, "Исходящий остаток", 3, n, n});
    return p;
}

DataPacket acardWindowCurrencies() {
    return test::currencyNames({{1, QStringLiteral("Рубль")}});
}

DataPacket acardWindowExtData() {
    return test::extDataNames({{2, 4, QStringLiteral("Адрес"), true}});
}

class tst_ACardWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsTextRowsAndFoldedRateDifferences();
    void chosenInformationIsSentAndKept();
    void settingsHideAndShowColumns();

private:
    // Queues what one Open reads: the rows and two name lists. A later refresh of the same card
    // needs just "dsACard" queued again.
    void scriptLoad() {
        server->rows(QStringLiteral("dsACard"), acardWindowRows());
        server->rows(names::provider::dsCur2, acardWindowCurrencies());
        server->rows(names::provider::dsExtDataDict, acardWindowExtData());
    }
    // InitParamBlnc runs first so that every field not set here has its default. The period starts
    // on the date named in the opening text row.
    TParamBlnc account40() const {
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_Acc = 40;
        p.DateFrom = Value(DateTime::fromDate(2024, 5, 1));
        p.DateTo = Value(DateTime::fromDate(2024, 5, 31));
        return p;
    }

    // TDM holds a raw pointer to the connection, which stays owned here; declared in this order,
    // the connection also outlives TDM on destruction.
    std::unique_ptr<ScriptedConnection> server;
    std::unique_ptr<TDM> dm;
};

void tst_ACardWindow::init() {
    server = std::make_unique<ScriptedConnection>();
    dm = std::make_unique<TDM>();
    dm->rsCA = server.get();
    dm->id_User = 7;
}

// TDM goes first because its rsCA points into the connection.
void tst_ACardWindow::cleanup() {
    dm.reset();
    server.reset();
}

// Packet row i lands in grid row i + 2, below the two header rows: opening 2, payment 3, rate
// differences 4 and 5, closing 6.
void tst_ACardWindow::rowsTextRowsAndFoldedRateDifferences() {
    scriptLoad();
    auto card = std::make_unique<TAccCard>();
    card->Open(account40());
    QVERIFY(server->exhausted());
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    QCOMPARE(g.colCount(), 11);
    QCOMPARE(g.fixedRows(), 2);
    // Two header rows plus five packet rows; the folded row 5 is hidden but still counted.
    QCOMPARE(g.rowCount(), 7);
    QCOMPARE(g.cell(3, 0), QStringLiteral("Расход"));
    QCOMPARE(g.cellBlock(3, 0), QRect(3, 0, 3, 1));
    QCOMPARE(g.cell(10, 1), QStringLiteral("Эквивалент"));
    QCOMPARE(g.cell(7, 0), QStringLiteral("Доп. информация"));

    // A text row is one cell from column 1 to the last.
    QCOMPARE(g.cell(1, 2), QStringLiteral("Входящий остаток на 01.05.2024: 500,00"));
    // Of 11 columns, column 0 stays outside the merge, which leaves a width of 10.
    QCOMPARE(g.cellBlock(1, 2), QRect(1, 2, 10, 1));
    QVERIFY(card->operationOfRow(2) == nullptr);

    // Thousands are parted by a no-break space, so a plain space in the expected text would fail
    // the comparison.
    const QString nb(QChar(0x00A0));
    QCOMPARE(g.cell(2, 3), QStringLiteral("15"));
    QCOMPARE(g.cell(3, 3), "1" + nb + "234,50");
    QCOMPARE(g.cell(4, 3), QStringLiteral("RUB"));
    QCOMPARE(g.cell(6, 3), QStringLiteral("-734,50"));
    // This row has a null ExtInfo, so the text comes from Docz; text rows take theirs from
    // ExtInfo.
    QCOMPARE(g.cell(7, 3), QStringLiteral("договор 7"));
    QCOMPARE(g.cell(8, 3), QString());
    QCOMPARE(g.cell(8, 4), QStringLiteral("4,50"));
    QCOMPARE(card->operationOfRow(3)->id_Oper, 11);
    QVERIFY(card->operationOfRow(5)->is_Mirr);

    // Row 4 heads the group and hides row 5, while the closing text row right after them must not
    // be drawn into the fold.
    QCOMPARE(g.groupHeadOf(5), 4);
    QVERIFY(!g.isRowShown(5));
    QVERIFY(g.isRowShown(6));
    QCOMPARE(child<QLineEdit>(*card, "edObjName")->text(), QStringLiteral("Касса"));
    // The packet names one currency; the second entry is the list's own.
    QCOMPARE(child<QComboBox>(*card, "lcCur")->count(), 2);
    QCOMPARE(card->model().printTitle(), QStringLiteral("Касса (валюта Рубль)"));
}

// The chosen "Доп. инф." goes out as "@DOC" and the next card starts with it.
void tst_ACardWindow::chosenInformationIsSentAndKept() {
    scriptLoad();
    auto card = std::make_unique<TAccCard>();
    card->Open(account40());
    auto* doc = child<QComboBox>(*card, "cbDoc");
    QCOMPARE(doc->itemText(0), QString());
    QCOMPARE(doc->itemText(1), QStringLiteral("Адрес"));
    doc->setCurrentIndex(doc->findText(QStringLiteral("Договор")));
    // The click reads the rows again but not the name lists, so a single answer is queued and
    // exhausted() must hold afterwards.
    server->rows(QStringLiteral("dsACard"), acardWindowRows());
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(card->model().rows().param("@DOC").toInt(), 3);
    QVERIFY(server->exhausted());
    // The first card is gone before the next is built, so the choice can't come from a live
    // window. The next card is never opened either: its constructor alone must restore the choice.
    card.reset();

    TAccCard next;
    QCOMPARE(child<QComboBox>(next, "cbDoc")->currentText(), QStringLiteral("Договор"));
}

RAVEL_TEST_MAIN(tst_ACardWindow)

// «Настройка» lists every column by its titles; an unticked column shrinks to one pixel (its merges stay
// whole), a ticked one that was hidden comes back; Отмена changes nothing.
void tst_ACardWindow::settingsHideAndShowColumns() {
    scriptLoad();
    auto card = std::make_unique<TAccCard>();
    card->Open(account40());
    StringGrid& g = *child<StringGrid>(*card, "sgCard");
    QAction* settings = card->actions().aSettings;
    QVERIFY(settings);
    const int info = 7;
    const int shown = g.colWidth(info);
    QVERIFY(shown > 1);
    // The script is registered before the trigger because the dialog is modal and has to be
    // answered while it runs. No pending step afterwards proves that the dialog did appear.
    const auto toggleInfo = [&](Qt::CheckState state, bool accept) {
        ModalScript script;
        script.add([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Настройка колонок"));
            auto* list = child<QListWidget>(d, "clbCols");
            // The list leaves out column 0, so grid column c is item c - 1: column 7 is item 6,
            // and item 2 is column 3, whose two header titles are joined by a slash.
            QCOMPARE(list->count(), g.colCount() - 1);
            QCOMPARE(list->item(info - 1)->text(), QStringLiteral("Доп. информация"));
            QCOMPARE(list->item(2)->text(), QStringLiteral("Расход/Сумма"));
            list->item(info - 1)->setCheckState(state);
            accept ? d.accept() : d.reject();
        });
        settings->trigger();
        QCOMPARE(script.pending(), 0);
    };
    // Cancelling comes first, while the column still has its full width, so a change that slipped
    // through would show.
    toggleInfo(Qt::Unchecked, false);
    QCOMPARE(g.colWidth(info), shown);
    toggleInfo(Qt::Unchecked, true);
    QCOMPARE(g.colWidth(info), 1);
    toggleInfo(Qt::Checked, true);
    // Any width above one pixel passes; the test doesn't require the former width to return.
    QVERIFY(g.colWidth(info) > 1);
}

} // namespace tst_acardwindow

#include "tst_acardwindow.moc"
