/*
 * Runs account cards and settlement grids in real widgets against a test server and checks what a
 * user would see and click. Each test fills a TParamBlnc, opens a window with it, finds its
 * "sgCard" grid and then drives the grid's view with mouse events or reads cells, widths and
 * pixels. The window's operationOfRow links a grid row back to its operation, and the scripted
 * TestOperEditor records which editor was made and with what parameters. Server, login, settings
 * directory and options are rebuilt before every data row, so no row depends on another.
 */
#include "accounts/TAccCard.h"
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance.h"
#include "accounts/TBalance_v2.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "operations/OperEditorFactory.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/operations/TestOperEditor.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace tst_cardclicks {

using namespace ravel;
using ravel::test::child;

using Fx = test::MoneyPostingsFixture;

// A double click on an account card's operation row, offscreen against the server with the trade business's
// money operations: the operation opens read-only in the editor of its kind, on the side the card shows.
class tst_CardClicks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not once per test function. A change
    // made to the server or to Options() inside a test therefore lasts for that row only.
    void init();
    void cleanup();
    void doubleClickOpensTheEditorOfTheKind_data();
    void doubleClickOpensTheEditorOfTheKind();
    void columnsFitTheirFiguresAndTypeShowsTheKind_data();
    void columnsFitTheirFiguresAndTypeShowsTheKind();
    void readOneObjTakesTheOnlyAccount_data();
    void readOneObjTakesTheOnlyAccount();
    void firstCardHidesColumnsSecondOffersTheOperation();

private:
    // m_dm is logged in to the server held by m_fx, so it has to go first; cleanup follows that
    // order.
    Fx m_fx;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_CardClicks::init() {
    // QFAIL returns from this lambda only. It marks the running test as failed, but the test
    // function itself goes on until one of its own checks stops it.
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    // The settings directory is switched before any window exists, so widths stored by a test land
    // in the temporary directory and every data row starts without stored ones.
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    Options() = OptionFlags{};
    m_fx.start(Fx::Edges::Cards);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "user", "user"));
    // The record is emptied first because the tests compare the whole list of editors made, and
    // entries left from an earlier row would break that comparison.
    TestOperEditor::script() = {};
    TestOperEditor::registerForAllKinds();
}

void tst_CardClicks::cleanup() {
    // The tests hold their windows in local smart pointers, so those are gone by now. This removes
    // top-level widgets still left over, while the data module and the server still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    // Undoes registerForAllKinds. The loop casts 0 to OperEditorKindCount - 1 to the enum, so the
    // kinds must stay numbered from 0 without gaps.
    for (int k = 0; k < OperEditorKindCount; ++k)
        OperEditorFactory::reset(static_cast<OperEditorKind>(k));
    m_dm.reset();
    m_fx.server.reset();
    // The store is pointed away from the temporary directory before m_store.reset() deletes that
    // directory from disk.
    UserStore::setCurrentDirectory(QString());
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_CardClicks::doubleClickOpensTheEditorOfTheKind_data() {
    QTest::addColumn<bool>("second"); // TAccCard_v2, else TAccCard
    QTest::addColumn<qint64>("account");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("mirr");
    // The enum travels as an int and is cast back in the test. Qt Test needs each value streamed
    // into a row to have exactly its column's type, hence the int(...) around every editor kind.
    QTest::addColumn<int>("editor");
    for (bool second : {false, true}) {
        const char* v = second ? "second" : "first";
        // The outer loop adds these rows once per card, giving names such as "first: payment" and
        // "second: payment". This row and the next share account and kind 2 and differ only in the
        // mirror flag, so they need different operations of the same kind.
        QTest::addRow("%s: payment", v) << second << Fx::Cash << 2 << false << int(OperEditorKind::Fin);
        QTest::addRow("%s: the transfer's cash side", v)
            << second << Fx::Cash << 2 << true << int(OperEditorKind::Fin);
        QTest::addRow("%s: opening balance", v)
            << second << Fx::Bank << 102 << false << int(OperEditorKind::FinFFF);
        QTest::addRow("%s: rate difference", v)
            << second << Fx::Bank << -1 << false << int(OperEditorKind::CrnCh);
    }
}

// Catches an operation opened in another kind's editor, opened for change, opened on the wrong side of a
// transfer, and a title or state row that opens something.
void tst_CardClicks::doubleClickOpensTheEditorOfTheKind() {
    QFETCH(bool, second);
    QFETCH(qint64, account);
    QFETCH(int, kind);
    QFETCH(bool, mirr);
    QFETCH(int, editor);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = account;
    p.DateFrom = Value(DateTime::fromDate(2023, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 3, 31));
    std::unique_ptr<QWidget> w;
    // Hides which of the two card classes is open. It returns null for a row that carries no
    // operation, and the lambda keeps a bare card pointer, so it may be called only while w owns
    // the card.
    std::function<const TAccCardOperDate*(int)> opOf;
    if (second) {
        auto* card = new TAccCard_v2;
        w.reset(card);
        card->show();
        card->Open(p);
        opOf = [card](int r) { return card->operationOfRow(r); };
    } else {
        auto* card = new TAccCard;
        w.reset(card);
        card->show();
        card->Open(p);
        opOf = [card](int r) { return card->operationOfRow(r); };
    }
    StringGrid& g = *child<StringGrid>(*w, "sgCard");
    QTableView* view = g.view();
    const auto doubleClick = [&](int row, int column) {
        const QModelIndex index = view->model()->index(row, column);
        // Scrolling comes before visualRect, since the click needs the cell's place inside the
        // viewport as it is after the scroll. Events go to the viewport because that is the widget
        // whose coordinates visualRect uses.
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    int row = -1;
    int title = -1;
    // Row 0 is skipped as heading, and the loop ends as soon as the wanted operation is found. The
    // title row must therefore lie above it: with a title in row 1 and the operation in row 5, the
    // result is title 1 and row 5, and row 6 is never looked at.
    for (int r = 1; r < g.rowCount() && row < 0; ++r) {
        if (title < 0 && !opOf(r) && g.isRowShown(r))
            title = r;
        if (opOf(r) && opOf(r)->OperVid == kind && opOf(r)->is_Mirr == mirr && g.isRowShown(r))
            row = r;
    }
    QVERIFY(row > 0);
    QVERIFY(title > 0);
    // The row without an operation is clicked first, while the list of editors is still empty;
    // after the second double click an editor opened by mistake could not be told apart so simply.
    doubleClick(title, 2);
    QCOMPARE(TestOperEditor::script().made.size(), 0);

    doubleClick(row, 2);
    // Comparing the whole list also catches a second editor opened by the same double click, not
    // just one of the wrong kind.
    QCOMPARE(TestOperEditor::script().made, (QList<OperEditorKind>{static_cast<OperEditorKind>(editor)}));
    const TOperParamz& opened = TestOperEditor::script().initialized.last();
    QCOMPARE(opened.id_Oper, opOf(row)->id_Oper);
    QCOMPARE(opened.is_Mirr, mirr);
    QVERIFY(opened.ReadOnly);
}

// The cells of shown columns whose text is wider than their column, bold where the cell is bold.
QStringList cutCells(const StringGrid& g) {
    // Bold text is wider than plain text in the same font, so each cell is measured with the
    // metrics of the weight it is drawn in.
    QFont boldFont = g.view()->font();
    boldFont.setBold(true);
    const QFontMetrics plain = g.view()->fontMetrics();
    const QFontMetrics bold(boldFont);
    const QAbstractItemModel* model = g.view()->model();
    QStringList cut;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 1; c < g.colCount(); ++c) {
            // The grid takes column then row, while the model's index takes row then column;
            // swapping them here would compile without complaint.
            const QString text = g.cell(c, r);
            // A width of 1 counts as hidden too: that is what a column has after being switched
            // off in the settings dialog, as the last test shows.
            if (text.isEmpty() || g.colWidth(c) <= 1 || g.isColHidden(c))
                continue;
            const bool isBold = model->data(model->index(r, c), Qt::FontRole).value<QFont>().bold();
            const QFontMetrics& fm = isBold ? bold : plain;
            int have = 0;
            // A merged block is measured once, at its leftmost column, against the sum of its
            // columns. QRect's right() is inclusive, so a block over columns 3 to 5 of width 40
            // each offers 120.
            const QRect block = g.cellBlock(c, r);
            if (block.left() != c)
                continue;
            if (block.left() <= 1 && block.right() == g.colCount() - 1)
                continue; // a text line across the grid
            for (int k = block.left(); k <= block.right(); ++k)
                have += g.colWidth(k);
            // Text exactly as wide as its space passes. A text of 63 in a column of 50 is listed
            // with its column, row and both figures, so the failure message shows where to look.
            if (have < fm.horizontalAdvance(text))
                cut << QStringLiteral("%1,%2 %3 (%4 < %5)")
                           .arg(c)
                           .arg(r)
                           .arg(text)
                           .arg(have)
                           .arg(fm.horizontalAdvance(text));
        }
    return cut;
}

void tst_CardClicks::columnsFitTheirFiguresAndTypeShowsTheKind_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("first card") << 0;
    QTest::newRow("second card") << 1;
    QTest::newRow("first settlements") << 2;
    QTest::newRow("second settlements") << 3;
}

// Catches amounts, titles and numbers cut by narrow columns (also after a narrow width was stored, as the
// last session left it) and a "Тип" column without the kind's picture.
void tst_CardClicks::columnsFitTheirFiguresAndTypeShowsTheKind() {
    QFETCH(int, window);
    TParamBlnc p;
    InitParamBlnc(p);
    p.DateFrom = Value(DateTime::fromDate(2023, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 3, 31));
    // Windows 0 and 1 are the cards and are opened by account; 2 and 3 are the settlements and are
    // opened by counterparty.
    if (window < 2)
        p.id_Acc = Fx::Cash;
    else
        p.id_ContrAgent = Fx::Buyer;
    std::function<const TAccCardOperDate*(int)> opOf;
    // Each call builds a new window and points opOf at it, so after the second call opOf no longer
    // refers to the destroyed first one. The caller owns the result and must keep it while using
    // opOf.
    const auto open = [&]() -> std::unique_ptr<QWidget> {
        std::unique_ptr<QWidget> w;
        switch (window) {
        case 0: {
            auto* card = new TAccCard;
            w.reset(card);
            card->show();
            card->Open(p);
            opOf = [card](int r) { return card->operationOfRow(r); };
            break;
        }
        case 1: {
            auto* card = new TAccCard_v2;
            w.reset(card);
            card->show();
            card->Open(p);
            opOf = [card](int r) { return card->operationOfRow(r); };
            break;
        }
        case 2: {
            auto* b = new TBalance;
            w.reset(b);
            b->show();
            b->Open(p);
            opOf = [b](int r) { return b->operationOfRow(r); };
            break;
        }
        default: {
            auto* b = new TBalance_v2;
            w.reset(b);
            b->show();
            b->Open(p);
            opOf = [b](int r) { return b->operationOfRow(r); };
            break;
        }
        }
        return w;
    };
    {
        // A session that left every column narrow.
        std::unique_ptr<QWidget> w = open();
        // The window is destroyed at the end of this block, before the next one opens, so the
        // second window starts after a complete session with widths of 12.
        StringGrid& g = *child<StringGrid>(*w, "sgCard");
        for (int c = 1; c < g.colCount(); ++c)
            g.setColWidth(c, 12);
    }
    std::unique_ptr<QWidget> w = open();
    StringGrid& g = *child<StringGrid>(*w, "sgCard");
    // Without this, a grid with no data would pass, as cutCells finds nothing to report in it.
    // With one fixed row, at least three rows are needed.
    QVERIFY(g.rowCount() > g.fixedRows() + 1);
    const QStringList cut = cutCells(g);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

    // A payment's "Тип" shows the finance picture.
    int row = -1;
    for (int r = 0; r < g.rowCount() && row < 0; ++r)
        if (opOf(r) && opOf(r)->OperVid == 2 && g.isRowShown(r))
            row = r;
    QVERIFY(row > 0);
    QTableView* view = g.view();
    view->scrollTo(view->model()->index(row, 1));
    QApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(row, 1));
    const QImage shot = view->viewport()->grab().toImage();
    // The grabbed image is in device pixels and the cell in logical ones, so the point matches at
    // a pixel ratio of 1. Each colour channel may be off by at most 11, for example red from 29 to
    // 51.
    const QColor seen = shot.pixelColor(cell.center() - QPoint(5, 5));
    const QColor finance(40, 120, 200);
    QVERIFY2(qAbs(seen.red() - finance.red()) < 12 && qAbs(seen.green() - finance.green()) < 12 &&
                 qAbs(seen.blue() - finance.blue()) < 12,
             qPrintable(seen.name()));
}

void tst_CardClicks::readOneObjTakesTheOnlyAccount_data() {
    QTest::addColumn<bool>("second");
    QTest::newRow("first card") << false;
    QTest::newRow("second card") << true;
}

// "ReadOneObj" with a user who sees one account only: a card opened without one reads his; the first card
// names it with its business.
void tst_CardClicks::readOneObjTakesTheOnlyAccount() {
    QFETCH(bool, second);
    // Runs after init has logged in, and before the card is created.
    m_fx.server->exec(
        QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2; "
                       "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, 1, 1)"));
    Options().ReadOneObj = true;
    // The expected name is read from the table instead of being written here, so it follows the
    // fixture's data.
    const QString name =
        m_fx.server->scalar(QStringLiteral("SELECT Name FROM Acc_Acc WHERE id_Acc = 1")).toString();
    TParamBlnc p;
    InitParamBlnc(p);
    std::unique_ptr<QWidget> w;
    // Points into the card's own model, so it is valid only as long as w keeps the card.
    const ClientDataSet* rows = nullptr;
    if (second) {
        auto* card = new TAccCard_v2;
        w.reset(card);
        card->Open(p);
        rows = &card->model().rows();
    } else {
        auto* card = new TAccCard;
        w.reset(card);
        card->Open(p);
        rows = &card->model().rows();
    }
    QVERIFY(rows->active());
    // The parameters were passed without an account, so the account in the query's parameter must
    // have been filled in by the card itself.
    QCOMPARE(rows->param("@id_Acc").toInt(), Fx::Cash);
    QCOMPARE(child<QLineEdit>(*w, "edObjName")->text(), name);
}

// The first card's "Настройка" hides a column as the settlements' does; the second card's grid offers
// "Операция" on its pop-up menu, enabled on an operation row.
void tst_CardClicks::firstCardHidesColumnsSecondOffersTheOperation() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = Fx::Cash;
    p.DateFrom = Value(DateTime::fromDate(2023, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 3, 31));
    auto first = std::make_unique<TAccCard>();
    first->show();
    first->Open(p);
    QCOMPARE(first->actions().aSettings->text(), QStringLiteral("Настройка"));
    StringGrid& g = *child<StringGrid>(*first, "sgCard");
    QStringList items;
    ModalScript script;
    // The handler has to be queued before the action is triggered, because the modal dialog holds
    // up trigger() until it closes. It copies the captions out, as the list dies with the dialog.
    script.add([&](QDialog& d) {
        auto* list = child<QListWidget>(d, "clbCols");
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        list->item(1)->setCheckState(Qt::Unchecked); // "Номер"
        child<QPushButton>(d, "btnOk")->click();
    });
    first->actions().aSettings->trigger();
    // value() gives an empty string for a missing index, so if the dialog never appeared these
    // lines fail instead of crashing.
    QCOMPARE(items.value(0), QStringLiteral("Тип"));
    QCOMPARE(items.value(1), QStringLiteral("Номер"));
    QCOMPARE(items.value(2), QStringLiteral("Расход/Сумма"));
    // List entries count from 0 and grid columns from 1 here: entry 1, just unchecked, is grid
    // column 2.
    QCOMPARE(g.colWidth(2), 1);
    // A refresh keeps it hidden.
    child<QToolButton>(*first, "BitBtn2")->click();
    QCOMPARE(g.colWidth(2), 1);

    auto second = std::make_unique<TAccCard_v2>();
    second->show();
    second->Open(p);
    QTableView* view = child<StringGrid>(*second, "sgCard")->view();
    // With this policy Qt builds the pop-up menu from the view's own actions, so the policy and
    // the action's presence together prove the menu entry without opening the menu.
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(view->actions().contains(second->actions().aProp));
    QCOMPARE(second->actions().aProp->text(), QStringLiteral("Операция"));
}

// The class is declared in a .cpp, so its moc output is included below, after the namespace has
// closed, because moc writes fully qualified names.
RAVEL_TEST_MAIN(tst_CardClicks)

} // namespace tst_cardclicks

#include "tst_cardclicks.moc"
