#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "operations/OperationOpeners.h"
#include "operations/TfExtDataVal.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/CellButtonDelegate.h"
#include "operations/ware/CommentEdit.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/TOperWare_FFF.h"
#include "operations/ware/TfOperWare.h"
#include "operations/ware/TfOperWare_FFF.h"
#include "operations/ware/WareEditors.h"
#include "operations/ware/model/OperWareLines.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/operations/OperFixture.h"
#include "tests/operations/WareCostFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_operwarewindow {

using namespace ravel;
using namespace ravel::test;

// The ware editor window opened by its opener, driven through its buttons against the stand-in server;
// the object selector answers from a script.

class Owner : public WindowMessageTarget<QWidget> {
public:
    QList<QPair<int, qint64>> heard;

protected:
    void windowMessage(WindowMessage& m) override { heard.append({m.message(), m.wParam()}); }
};

TOperWare* editor() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare*>(w); e && !e->testAttribute(Qt::WA_DeleteOnClose))
            return e;
    return nullptr;
}

// Answers the selector with the given objects in turn.
TfOperWare::ObjectPicker picker(QList<TSelectedObj> answers) {
    auto queue = std::make_shared<QList<TSelectedObj>>(std::move(answers));
    return [queue](QWidget*, TSelectedObj& sel, quint16, int, int, int) {
        if (queue->isEmpty())
            return false;
        sel = queue->takeFirst();
        return true;
    };
}

TSelectedObj obj(quint8 kind, qint64 id, const QString& name, const Value& ca = Value()) {
    TSelectedObj s;
    s.id_Bsn = Value(OperFixture::Trade);
    s.BsnName = QStringLiteral("Торговый дом");
    s.ID = Value(id);
    s.ObjType = kind;
    s.Name = name;
    s.CAName = ca;
    return s;
}

class tst_OperWareWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        UserStore::setCurrentDirectory(m_store.path());
        RegisterWareEditors();
    }
    void init() { f.start(); }
    void cleanup() {
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TOperWare*>(w))
                open.append(w);
        qDeleteAll(open);
        f.stop();
    }

    void newReceiptSavedThroughOk();
    void okWithNothingEnteredNamesTheFirstGap();
    void changedOperationAsksForConfirmation();
    void operationOpenedForDeletionIsNotChangeable();
    void extraDataTypedInThePageIsSaved();
    void documentPageBuiltWhenOpenedShowsAndSaves();
    void visaRefusedByStockTellsTheOwner();
    void saleRefusedForStockKeepsItsLines();
    void lineCellOpenAtOkIsTakenFirst();
    void cellButtonsOfTheLines_data();
    void cellButtonsOfTheLines();
    void linesGridTakesTheSpareHeight_data();
    void linesGridTakesTheSpareHeight();
    void bottomHeightsKeptInTheStore_data();
    void bottomHeightsKeptInTheStore();
    void linesSortKeptInTheStoreComesBack();
    void mainWindowCommandsOpenTheEditors_data();
    void mainWindowCommandsOpenTheEditors();
    void storedSaleShowsTheCostTheArchiveHolds();

private:
    /// A sale from the main warehouse to the supplier of one line of apple juice at 120, typed in a new editor.
    TOperWare* openJuiceSale(Owner& owner, double amount);

    OperFixture f;
    QTemporaryDir m_store;
};

TOperWare* tst_OperWareWindow::openJuiceSale(Owner& owner, double amount) {
    TOperParamz p;
    ShowOperWare(&owner, p);
    TOperWare* w = editor();
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    fr->pickObject = picker({obj(3, OperFixture::Warehouse, "Основной склад"),
                             obj(7, 1, "ООО «Ромашка»", "ООО «Ромашка»"), obj(8, 3, "Сок яблочный")});
    child<QComboBox>(fr, "cbOperTypeIn")->setCurrentIndex(1);
    child<QPushButton>(fr, "BitBtn1")->click();
    child<QPushButton>(fr, "BitBtn4")->click();
    fr->actions().aAddWare->trigger();
    fr->rules().setCell("AmountOper", Value(amount));
    fr->rules().setCell("PriceOper", Value(120.0));
    return w;
}

// Would catch a quantity typed as «1 23» into a line with OK clicked in the cell, which took the focus from
// it: the operation was saved with the quantity before the typing, without a word. OK names the column,
// stores nothing and tells the owner nothing; the cell is open again with the text.
void tst_OperWareWindow::lineCellOpenAtOkIsTakenFirst() {
    Owner owner;
    TOperWare* w = openJuiceSale(owner, 2);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const qint64 opers = f.count("SELECT COUNT(*) FROM op_Oper2");
    auto* grid = child<DataGrid>(w, "DBGridEh1");
    QTableView* view = grid->view();
    const auto cell = [view] { return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex())); };
    grid->setCurrentColumn(grid->columnOfField(QStringLiteral("AmountOper")));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(cell());
    cell()->selectAll();
    QTest::keyClicks(cell(), QStringLiteral("1 23"));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    auto* ok = child<QPushButton>(w, "btnOk");
    ok->setFocus(Qt::MouseFocusReason); // as a press on OK does, before the click
    ok->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Поле «Кол-во»: \"1 23\" не является числом")});
    QCOMPARE(editor(), w);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2"), opers);
    QVERIFY(owner.heard.isEmpty());
    QVERIFY(cell());
    QCOMPARE(cell()->text(), QStringLiteral("1 23"));
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    QCOMPARE(fr->model().lines().fieldByName("AmountOper")->asFloat(), 2.0);
}

// A receipt made in the window: own warehouse, supplier, one ware; OK saves it, the visa question comes
// (answered No) and the owner hears of the new operation.
void tst_OperWareWindow::newReceiptSavedThroughOk() {
    Owner owner;
    TOperParamz p;
    ShowOperWare(&owner, p);
    TOperWare* w = editor();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), WareTexts::CapNewWare);
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    fr->pickObject = picker({obj(3, OperFixture::Warehouse, "Основной склад"),
                             obj(7, 2, "ЗАО «Поставщик»", "ЗАО «Поставщик»"), obj(8, 3, "Сок яблочный")});
    child<QComboBox>(fr, "cbOperTypeIn")->setCurrentIndex(0);
    child<QPushButton>(fr, "BitBtn1")->click();
    child<QPushButton>(fr, "BitBtn4")->click();
    fr->actions().aAddWare->trigger();
    QCOMPARE(fr->model().lines().recordCount(), 1);
    fr->rules().setCell("AmountOper", Value(12.0));
    fr->rules().setCell("PriceOper", Value(80.0));
    MessageScript boxes;
    boxes.answer(MessageButton::No);
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(boxes.texts(), QStringList({OperTexts::TxtAskVisa}));
    QTRY_VERIFY(!editor());
    const qint64 id = f.count("SELECT MAX(id_Oper) FROM op_Oper2");
    QCOMPARE(f.count("SELECT OperTypeIn FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(1));
    QCOMPARE(
        f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ? AND id_Goods = 3 AND AmountOper = 12",
                {id}),
        qint64(1));
    QTRY_COMPARE(owner.heard.size(), 1);
    QCOMPARE(owner.heard.first(), qMakePair(WM_USER + 13, id));
}

void tst_OperWareWindow::okWithNothingEnteredNamesTheFirstGap() {
    TOperParamz p;
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log().first().caption, OperTexts::CapNotAll);
    QCOMPARE(boxes.log().first().text, OperTexts::TxtNoType);
    QVERIFY(editor() == w);
}

// An existing operation with a changed comment asks with the list of changes; No keeps the window and
// stores nothing, Yes stores.
void tst_OperWareWindow::changedOperationAsksForConfirmation() {
    TOperParamz p;
    p.id_Oper = 3; // the purchase of juice
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    QCOMPARE(w->windowTitle(), WareTexts::CapWareNo + "3");
    child<QPlainTextEdit>(w, "mmComment")->setPlainText(QStringLiteral("Закупка сока, партия 2"));
    MessageScript boxes;
    boxes.answer(MessageButton::No);
    child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log().first().caption, OperTexts::CapConfirm);
    QCOMPARE(boxes.log().first().text,
             QStringLiteral("Были изменены следующие данные:\r\nизменено Комментарии\r\n"));
    QVERIFY(editor() == w);
    QCOMPARE(f.server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 3").toString(),
             QStringLiteral("Закупка сока"));
    boxes.clear();
    boxes.answer(MessageButton::Yes).answer(MessageButton::No);
    child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY(!editor());
    QCOMPARE(f.server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 3").toString(),
             QStringLiteral("Закупка сока, партия 2"));
}

// Opened by the archive's "Удалить", the editor offered "Добавить товар" and the other line commands,
// though no OK would ever store a line added there.
void tst_OperWareWindow::operationOpenedForDeletionIsNotChangeable() {
    TOperParamz p;
    p.id_Oper = 3;
    p.DelMode = true;
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), WareTexts::CapWareNo + "3" + OperTexts::CapReadOnly);
    QVERIFY(child<QPushButton>(w, "btnDel")->isVisibleTo(w));
    QVERIFY(!child<QPushButton>(w, "btnOk")->isVisibleTo(w));
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    for (QAction* a : {fr->actions().aAddWare, fr->actions().aDelWare})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(!child<QComboBox>(fr, "cbOperTypeIn")->isEnabled());
}

// The extra-data page edits the values the editor loaded and saves: a value pasted there is stored.
void tst_OperWareWindow::extraDataTypedInThePageIsSaved() {
    TOperParamz p;
    p.id_Oper = 3;
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    QCOMPARE(test::child<ravel::DataGrid>(child<TfExtDataVal>(fr, "fExtDataVal1"), "grdExtData")->dataSet(),
             &fr->model().ext.cdsExtData);
    QVERIFY(fr->model().ext.cdsExtData.locate("Type;NumPrm", {2, 1}));
    QGuiApplication::clipboard()->setText(QStringLiteral("партия 7"));
    test::actionOf(*child<TfExtDataVal>(fr, "fExtDataVal1"), "aPost")->trigger();
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::No);
    child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY(!editor());
    QCOMPARE(
        f.server->scalar("SELECT StrVal FROM op_OperExtData WHERE id_Oper = 3 AND Type = 2 AND NumPrm = 1")
            .toString(),
        QStringLiteral("партия 7"));
}

// The document page is built only when the user opens it; then it shows the loaded header and what is typed
// there is saved with the operation.
void tst_OperWareWindow::documentPageBuiltWhenOpenedShowsAndSaves() {
    {
        server::Database db;
        db.open(f.server->dbPath());
        db.execute("UPDATE op_Oper2 SET Contract = ? WHERE id_Oper = 3", {QStringLiteral("Договор 12")});
    }
    TOperParamz p;
    p.id_Oper = 3;
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    QVERIFY(!fr->findChild<QLineEdit*>("edContract"));
    QWidget* page = child(fr, "tsComment");
    child<QTabWidget>(fr, "PageControl1")->setCurrentWidget(page);
    auto* edContract = child<QLineEdit>(fr, "edContract");
    QCOMPARE(edContract->text(), QStringLiteral("Договор 12"));
    auto* edCreator = child<QLineEdit>(fr, "edCreator");
    QVERIFY(!edCreator->text().isEmpty());
    QCOMPARE(edCreator->text(), fr->model().header("CreatorFIO").toString());
    QVERIFY(child(fr, "GroupBox3")->isVisibleTo(page));
    QTest::keyClicks(edContract, QStringLiteral("/7"));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::No);
    child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY(!editor());
    QCOMPARE(f.server->scalar("SELECT Contract FROM op_Oper2 WHERE id_Oper = 3").toString(),
             QStringLiteral("Договор 12/7"));
}

// The visa of a sale of more juice than the warehouse holds is refused with the stock message, the owner
// (a batch visa) hears WM_USER+14, and the window stays.
void tst_OperWareWindow::visaRefusedByStockTellsTheOwner() {
    Owner owner;
    TOperWare* w = openJuiceSale(owner, 31.0);
    QVERIFY(child<TfOperWare>(w, "fOperWare1"));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    child<QPushButton>(w, "btnVisa")->click();
    QCOMPARE(boxes.texts(), QStringList({WareTexts::TxtStock1 + "\"Сок яблочный\" 30 шт\r\n" +
                                         WareTexts::TxtStock2 + "31 шт"}));
    QCOMPARE(owner.heard, (QList<QPair<int, qint64>>{{WM_USER + 14, -1}}));
    QVERIFY(editor() == w);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper > 9"), qint64(0));
}

// A sale of more juice than the warehouse holds, saved with OK: the server's refusal is shown, the editor
// stays with its line as typed and nothing is written; with the amount corrected the same editor saves.
void tst_OperWareWindow::saleRefusedForStockKeepsItsLines() {
    Owner owner;
    TOperWare* w = openJuiceSale(owner, 35.0);
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    const qint64 opers = f.count("SELECT COUNT(*) FROM op_Oper2");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    child<QPushButton>(w, "btnOk")->click();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(boxes.texts(), QStringList{OperTexts::TxtSaveWareError +
                                        QStringLiteral(":\nНедостаточно товара «Сок яблочный» на складе "
                                                       "«Основной склад»: не хватает 5 шт.")});
    QCOMPARE(editor(), w);
    QVERIFY(w->isVisible());
    QVERIFY(owner.heard.isEmpty());
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2"), opers);
    ClientDataSet& lines = fr->model().lines();
    QCOMPARE(lines.recordCount(), 1);
    lines.first();
    QCOMPARE(lines.fieldByName("id_Goods")->value().toInt(), 3);
    QCOMPARE(lines.fieldByName("AmountOper")->value().toDouble(), 35.0);
    QCOMPARE(lines.fieldByName("PriceOper")->value().toDouble(), 120.0);
    QCOMPARE(fr->model().header("ReprName").toString(), QStringLiteral("ООО «Ромашка»"));

    fr->rules().setCell("AmountOper", Value(30.0));
    boxes.answer(MessageButton::No); // no visa now
    child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY(!editor());
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2"), opers + 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = (SELECT MAX(id_Oper) FROM op_Oper2) "
                     "AND id_Goods = 3 AND AmountOper = 30"),
             qint64(1));
}

void tst_OperWareWindow::cellButtonsOfTheLines_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("button");
    QTest::newRow("the ware") << "WareName" << true;
    QTest::newRow("the measure") << "MeasureName" << true;
    QTest::newRow("the amount") << "AmountOper" << false;
    QTest::newRow("the price") << "PriceOper" << false;
}

// The ware and measure cells carry a "..." button beside their whole text; the ware's opens the selector
// preset with the line's ware.
void tst_OperWareWindow::cellButtonsOfTheLines() {
    QFETCH(QString, field);
    QFETCH(bool, button);
    // A name longer than the column's title.
    f.server->execute("UPDATE PL_Goods SET Name = 'Сок яблочный осветлённый' WHERE Name = 'Сок яблочный'");
    TOperParamz p;
    p.id_Oper = 3; // the purchase of juice
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    QList<TSelectedObj> presets;
    fr->pickObject = [&](QWidget*, TSelectedObj& sel, quint16, int, int, int) {
        presets.append(sel);
        return false;
    };
    auto* grid = child<DataGrid>(fr, "DBGridEh1");
    QTableView* view = grid->view();
    const int column = grid->columnOfField(field);
    QVERIFY(column >= 0);
    QCOMPARE(qobject_cast<CellButtonDelegate*>(view->itemDelegateForColumn(column)) != nullptr, button);
    const QRect cell = view->visualRect(view->model()->index(0, column));
    QVERIFY(cell.isValid());
    if (button) {
        // The text has its room beside the button: the column was fitted to the text alone and showed
        // "Мука пшени…".
        const QString text = view->model()->index(0, column).data().toString();
        QVERIFY(!text.isEmpty());
        QVERIFY2(CellButtonDelegate::buttonRect(cell).left() - cell.left() >
                     view->fontMetrics().horizontalAdvance(text) + 6,
                 qPrintable(text));
    }
    if (field != u"WareName")
        return;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellButtonDelegate::buttonRect(cell).center());
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets.first().ObjType, quint8(8));
    QCOMPARE(presets.first().ID, fr->model().lines().fieldByName("id_Goods")->value());
    // A click beside the button selects nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, 3));
    QCOMPARE(presets.size(), 1);
}

void tst_OperWareWindow::linesGridTakesTheSpareHeight_data() {
    QTest::addColumn<bool>("balance");
    QTest::newRow("a ware operation") << false;
    QTest::newRow("an opening balance") << true;
}

// Would catch the comment and the extra data taking the height of a frame of ordinary size (a text area's
// tall default) while the lines grid, the one part that grows with the operation, shows a row or two.
void tst_OperWareWindow::linesGridTakesTheSpareHeight() {
    QFETCH(bool, balance);
    std::unique_ptr<QWidget> frame;
    DataGrid* lines = nullptr;
    QPlainTextEdit* comment = nullptr;
    QWidget* bottom = nullptr;
    TOperParamz p;
    if (balance) {
        auto* fr = new TfOperWare_FFF;
        frame.reset(fr);
        fr->LoadOper(p);
        lines = child<DataGrid>(fr, "DBGridEh1");
        comment = child<QPlainTextEdit>(fr, "mmComment");
    } else {
        p.id_Oper = 3;
        auto* fr = new TfOperWare;
        frame.reset(fr);
        fr->LoadOper(p);
        lines = child<DataGrid>(fr, "DBGridEh1");
        comment = child<QPlainTextEdit>(fr, "mmComment");
        bottom = child<QSplitter>(fr, "pnForSize");
    }
    frame->resize(1000, 700);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QCOMPARE(comment->height(), comment->sizeHint().height());
    QVERIFY(comment->viewport()->height() < (CommentEdit::Lines + 1) * comment->fontMetrics().lineSpacing());
    if (bottom)
        QCOMPARE(bottom->height(), bottom->sizeHint().height());
    const QTableView* view = lines->view();
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    QVERIFY(view->viewport()->height() >= 5 * rowHeight);
}

void tst_OperWareWindow::bottomHeightsKeptInTheStore_data() {
    QTest::addColumn<bool>("reservation");
    QTest::newRow("a ware operation keeps both heights") << false;
    QTest::newRow("a reservation keeps the bottom only") << true;
}

// The heights of the bottom area and of the comment go to the store when the window goes, under the frame's
// name followed by the window's, and come back with the next window; so does the grid's layout.
void tst_OperWareWindow::bottomHeightsKeptInTheStore() {
    QFETCH(bool, reservation);
    const QString key = RegKeyPath() + QStringLiteral("\\TfOperWareTOperWare");
    RegistryKey(QString(), true).deleteKey(key);
    TOperParamz p;
    p.id_Oper = reservation ? -1 : 3;
    p.IsRez = reservation;
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    w->resize(900, 900);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    auto* spBottom = child<QSplitter>(fr, "spBottom");
    auto* pnForSize = child<QSplitter>(fr, "pnForSize");
    const int total = spBottom->height() - spBottom->handleWidth();
    spBottom->setSizes({total - 260, 260});
    const int inner = pnForSize->height() - pnForSize->handleWidth();
    pnForSize->setSizes({120, inner - 120});
    QTRY_COMPARE(pnForSize->height(), 260);
    const int comment = pnForSize->widget(0)->height();
    auto* grid = child<DataGrid>(fr, "DBGridEh1");
    const int price = grid->columnOfField("PriceOper");
    grid->setColumnWidth(price, 157);
    delete w;
    {
        RegistryKey reg(key, false);
        QVERIFY(reg.isOpen());
        QCOMPARE(reg.readInteger("fExtDataVal1Height5"), qint64(260));
        QCOMPARE(reg.valueExists("GroupBox4Height5"), !reservation);
        if (!reservation)
            QCOMPARE(reg.readInteger("GroupBox4Height5"), qint64(comment));
    }
    ShowOperWare(nullptr, p);
    w = editor();
    w->resize(900, 900);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    pnForSize = child<QSplitter>(w, "pnForSize");
    QTRY_COMPARE(pnForSize->height(), 260);
    if (!reservation)
        QTRY_COMPARE(pnForSize->widget(0)->height(), comment);
    QCOMPARE(child<DataGrid>(w, "DBGridEh1")->columnWidth(price), 157);
}

// The lines' sort the user chose (the grid's layout keeps it with the widths) comes back with the next
// window: it was looked for on a grid bound to no dataset yet, and the lines came in the server's order.
void tst_OperWareWindow::linesSortKeptInTheStoreComesBack() {
    const QString key = RegKeyPath() + QStringLiteral("\\TOperWare\\qTfOperWare");
    RegistryKey(QString(), true).deleteKey(key);
    {
        RegistryKey reg(key, true);
        reg.writeString(QStringLiteral("IndexDefs_Fields0"), QStringLiteral("WareName"));
        reg.writeBool(QStringLiteral("IndexDefs_Descending0"), true);
    }
    TOperParamz p;
    p.id_Oper = 3;
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    QVERIFY(w);
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    const QVector<IndexDef>& defs = fr->model().lines().indexDefs();
    QCOMPARE(defs.size(), 1);
    QCOMPARE(defs.first().fields, QStringLiteral("WareName"));
    QVERIFY((defs.first().options & IndexDef::Descending) != 0);
    delete w;
    RegistryKey(QString(), true).deleteKey(key);
}

void tst_OperWareWindow::mainWindowCommandsOpenTheEditors_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("balance");
    QTest::addColumn<bool>("reservation");
    QTest::newRow("a ware operation")
        << int(MainCommand::aCreateWare) << WareTexts::CapNewWare << false << false;
    QTest::newRow("a correction") << int(MainCommand::aCreateWareCorr) << WareTexts::CapNewWare << false
                                  << false;
    QTest::newRow("a reservation") << int(MainCommand::aCreateReserve) << WareTexts::CapNewRez << false
                                   << true;
    QTest::newRow("an opening balance")
        << int(MainCommand::aOperWareFFF) << WareTexts::CapNewWare << true << false;
}

// The main window's commands that create ware operations, reservations and opening balances open the real
// editors, new and editable.
void tst_OperWareWindow::mainWindowCommandsOpenTheEditors() {
    QFETCH(int, command);
    QFETCH(QString, title);
    QFETCH(bool, balance);
    QFETCH(bool, reservation);
    RegisterOperationOpeners();
    const Opener<Openers::Command>& opener = Openers::get().command(static_cast<MainCommand>(command));
    QVERIFY(opener.isSet());
    opener(nullptr);
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((balance ? qobject_cast<TOperWare_FFF*>(w) != nullptr : qobject_cast<TOperWare*>(w) != nullptr) &&
            w->isVisible())
            opened = w;
    QVERIFY(opened);
    QCOMPARE(opened->windowTitle(), title);
    if (!balance) {
        auto* w = static_cast<TOperWare*>(opened);
        auto* fr = child<TfOperWare>(w, "fOperWare1");
        QCOMPARE(fr->model().GetOperID(), -1);
        QCOMPARE(fr->model().IsRez(), reservation);
        QVERIFY(child<QPushButton>(w, "btnOk")->isEnabled());
    }
    delete opened;
}

// «Себест.» of the first line as the grid shows it.
QString shownCost(TOperWare* w) {
    auto* grid = child<DataGrid>(child<TfOperWare>(w, "fOperWare1"), "DBGridEh1");
    return grid->view()->model()->index(0, grid->columnOfField("PriceInv")).data().toString();
}

// Catches the editor's «Себест.» of a stored sale shown as the warehouse's average now (82,11) instead of
// the 40,00 the archive holds, and a move to another warehouse showing a figure OK does not store: water came
// in at 40 three days back and 10 left in a sale two days back, 100 more at 120 today; at the riverside
// warehouse 50 at 60 three days back and 50 at 100 today, so the moved sale costs its day's 60,00.
void tst_OperWareWindow::storedSaleShowsTheCostTheArchiveHolds() {
    using namespace warecost;
    addRiverside(*f.server);
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 40, 3) > 0);
    QVERIFY(storeWater(true, Riverside, 50, 60, 3) > 0);
    const qint64 sale = storeWater(false, OperFixture::Warehouse, 10, 95, 2);
    QVERIFY(sale > 0);
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 120, 0) > 0);
    QVERIFY(storeWater(true, Riverside, 50, 100, 0) > 0);
    const auto archived = [&] {
        return DisplayFormat::formatFloat(
            f.server->scalar("SELECT PriceInv FROM v_ArcRow WHERE id_Oper = ?", {Value(sale)}).toDouble(),
            DisplayFormat::MoneyShape);
    };
    QCOMPARE(archived(), QStringLiteral("40,00"));
    TOperParamz p;
    p.id_Oper = static_cast<int>(sale);
    ShowOperWare(nullptr, p);
    TOperWare* w = editor();
    QVERIFY(w);
    QCOMPARE(shownCost(w), archived());
    auto* fr = child<TfOperWare>(w, "fOperWare1");
    fr->pickObject = picker({obj(3, Riverside, QStringLiteral("Склад на Заречной"))});
    child<QPushButton>(fr, "BitBtn1")->click();
    QCOMPARE(shownCost(w), QStringLiteral("60,00"));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::No);
    child<QPushButton>(w, "btnOk")->click();
    QTRY_VERIFY(!editor());
    QCOMPARE(boxes.log().first().caption, OperTexts::CapConfirm);
    QCOMPARE(archived(), QStringLiteral("60,00"));
    ShowOperWare(nullptr, p);
    w = editor();
    QVERIFY(w);
    QCOMPARE(shownCost(w), QStringLiteral("60,00"));
}

RAVEL_TEST_MAIN(tst_OperWareWindow)
#include "tests/support/Widgets.h"

} // namespace tst_operwarewindow

#include "tst_operwarewindow.moc"
