#include "archive/TArc.h"
#include "archive/frame/ArcCellDelegate.h"
#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "autoposting/AutopostingOpeners.h"
#include "autoposting/generation/KindIconDelegate.h"
#include "autoposting/generation/SelectionSumBar.h"
#include "autoposting/generation/TAPOperList.h"
#include "autoposting/model/ApTexts.h"
#include "core/grid/ArcRowLook.h"
#include "core/model/RegKeyPath.h"
#include "operations/TOperEditor.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/autoposting/ApWindowCase.h"
#include "tests/support/ClientCase.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace tst_generation {

using namespace ravel;

// The generation run offscreen against the server: a condition of the trade business matching every
// operation, with templates written by the fixture that copy the source payment's fields and sums.
class tst_Generation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void createsEachOperationOnceAndVisasIt();
    void refusedHeaderStopsAtItsRowAndCreatingAgainRepeatsNothing();
    void lostServerIsToldAsSuchAndLogged();
    void aRunDoesNotStartWhileAnotherIsOpen();
    void reorderAndDeleteRenumber();
    void extraDataColumnsFollowTheDictionary();
    void layoutIsKeptPerBusinessBelowTheDictionary();
    void kindColumnShowsThePictureOfTheKind_data();
    void kindColumnShowsThePictureOfTheKind();
    void aCorrectedSumIsTheSumSent();
    void sumsShowAsMoney();
    void aTemplateDateReachesTheCreatedOperation();
    void wareRowsOfOneTemplateMakeOneOperation();
    void wareEditorStartsTheRunAlsoWhenNothingMatches();
    void archiveRowStartsTheRunAndShowsWhatItCreated();
    void aRefusedVisaIsNamedAskedAboutAndCounted_data();
    void aRefusedVisaIsNamedAskedAboutAndCounted();
    void escapeClosesTheListCreatingNothing();

private:
    qint64 addTemplate(const QString& name, int ord, const QString& comment = {},
                       const QList<int>& codes = {1, 2, 6, 7, 8, 9, 3, 4, 14, 15});
    TAPOperList* generate();
    /// "Создать" with the answers given to the boxes it shows; the texts shown.
    QStringList create(TAPOperList& w, const QList<MessageButton>& answers = {MessageButton::Ok});
    qint64 count(const QString& sql) const { return m_case->server->scalar(sql).toInt(); }
    QStringList names(TAPOperList& w) const;

    std::unique_ptr<test::ClientCase> m_case;
    qint64 m_source = 0;
    qint64 m_cond = 0;
};

void tst_Generation::init() {
    // The store outlives the case: a layout kept by an earlier one would freeze columns under this one.
    RegistryKey().deleteKey(RegKeyPath() + QStringLiteral("\\qTAPOperList1"));
    RegistryKey().deleteKey(RegKeyPath() + QStringLiteral("\\APOperList"));
    m_case = std::make_unique<test::ClientCase>();
    RegisterFinanceEditors();
    RegisterWareEditors();
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    m_source = m_case->server
                   ->scalar("SELECT MIN(id_Oper) FROM op_Oper2 WHERE OperVid = 2 AND id_business = 1 AND "
                            "COALESCE(Deleted, 0) = 0 AND id_Acc IS NOT NULL")
                   .toInt();
    QVERIFY(m_source > 0);
    m_case->server->execute("INSERT INTO AP_Obj (id_business, Name, Deleted) VALUES (1, 'Все', 0)");
    m_cond = count("SELECT MAX(id_AP_Obj) FROM AP_Obj");
}

void tst_Generation::cleanup() {
    test::deleteTopLevels<TAPOperList, TOperEditor>();
    delete TArc::instance();
    m_case.reset();
}

qint64 tst_Generation::addTemplate(const QString& name, int ord, const QString& comment,
                                   const QList<int>& codes) {
    m_case->server->execute(
        "INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
        "VALUES (?, 2, 1, 0, ?, ?)",
        {m_cond, name, ord});
    const qint64 item = count("SELECT MAX(id_ObjItem) FROM AP_ObjItem");
    for (int code : codes)
        m_case->server->execute("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType) VALUES (?, ?, 0)",
                                {item, code});
    if (!comment.isEmpty())
        m_case->server->execute(
            "INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, 20, 1, ?)",
            {item, comment});
    m_case->server->execute("INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Currency_Type) VALUES "
                            "(?, 0, 0, 0), (?, 1, 0, 0)",
                            {item, item});
    return item;
}

TAPOperList* tst_Generation::generate() {
    GenerateAPOperations(m_case->host.get(), m_source, 0);
    return TAPOperList::instance();
}

QStringList tst_Generation::create(TAPOperList& w, const QList<MessageButton>& answers) {
    MessageScript box;
    for (MessageButton b : answers)
        box.answer(b);
    w.actions().aCreate->trigger();
    QCoreApplication::processEvents();
    return box.texts();
}

QStringList tst_Generation::names(TAPOperList& w) const {
    QStringList out;
    ClientDataSet& rows = w.model().rows();
    const int at = rows.recNo();
    for (int r = 1; r <= rows.recordCount(); ++r) {
        rows.setRecNo(r);
        out << QString::number(rows.fieldByName(QStringLiteral("ForOrd"))->value().toInt()) + ":" +
                   rows.fieldByName(QStringLiteral("OpName"))->value().toString();
    }
    if (at > 0)
        rows.setRecNo(at);
    return out;
}

void tst_Generation::createsEachOperationOnceAndVisasIt() {
    addTemplate(QStringLiteral("Первая"), 0);
    addTemplate(QStringLiteral("Вторая"), 1);
    TAPOperList* w = generate();
    QVERIFY(w && w->isVisible());
    QCOMPARE(names(*w), (QStringList{"1:Первая", "2:Вторая"}));
    QCOMPARE(create(*w), QStringList{aptext::CreatedCount.arg(2).arg(2)});
    const QString children =
        QStringLiteral("FROM op_Oper2 WHERE id_OperParent = %1 AND AutoGen = 1").arg(m_source);
    QCOMPARE(count("SELECT COUNT(*) " + children), qint64(2));
    QCOMPARE(count("SELECT COUNT(*) " + children + " AND id_UserChecker IS NOT NULL"), qint64(2));
    QCOMPARE(count("SELECT COUNT(*) " + children +
                   " AND PriceOper_m4 = (SELECT PriceOper_m4 FROM op_Oper2 "
                   "WHERE id_Oper = " +
                   QString::number(m_source) + ")"),
             qint64(2));
    QVERIFY(!TAPOperList::instance());
}

// The second template's header is refused by the database: the first operation stays created, the run
// stops with a message at the second's row, which alone stays listed; created again, it is created once.
void tst_Generation::refusedHeaderStopsAtItsRowAndCreatingAgainRepeatsNothing() {
    addTemplate(QStringLiteral("Первая"), 0);
    addTemplate(QStringLiteral("Вторая"), 1, QStringLiteral("отказ"));
    m_case->server->execute("CREATE TRIGGER refuse_generated BEFORE INSERT ON op_Oper2 WHEN NEW.OpComment = "
                            "'отказ' BEGIN SELECT RAISE(ABORT, 'отказано'); END");
    TAPOperList* w = generate();
    QVERIFY(w);
    {
        // The run says what it made before the refusal.
        const QStringList texts = create(*w);
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().startsWith(aptext::HeaderRefused.arg(QStringLiteral("Вторая")).arg(2)));
        QVERIFY2(texts.first().endsWith("\r\n" + aptext::CreatedCount.arg(1).arg(0)),
                 qPrintable(texts.first()));
    }
    QCOMPARE(TAPOperList::instance(), w);
    QCOMPARE(names(*w), (QStringList{"1:Вторая"}));
    const QString children =
        QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_OperParent = %1").arg(m_source);
    QCOMPARE(count(children), qint64(1));
    m_case->server->execute("DROP TRIGGER refuse_generated");
    QCOMPARE(create(*w), QStringList{aptext::CreatedCount.arg(1).arg(1)});
    QCOMPARE(count(children), qint64(2));
    QCOMPARE(count(children + " AND OpComment = 'отказ'"), qint64(1));
}

// Catches a server lost during the run told as the row's refusal without the connection's words, or
// missing from "Error.log": the list stays for another run.
void tst_Generation::lostServerIsToldAsSuchAndLogged() {
    test::LoggedErrors errors(DM->FIO);
    QVERIFY(errors.installed());
    addTemplate(QStringLiteral("Первая"), 0);
    TAPOperList* w = generate();
    QVERIFY(w);
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_case->server->port());
    m_case->server->stopListening();
    {
        MessageScript box;
        box.answer(MessageButton::Ok);
        w->actions().aCreate->trigger();
        QCOMPARE(box.texts(), QStringList{aptext::HeaderRefused.arg(QStringLiteral("Первая")).arg(1) + "\n" +
                                          "Ошибка связи с сервером\r\n" + lost});
    }
    QCOMPARE(errors.entries(), QStringList{"ESocketError - " + DM->FIO + " - " + lost});
    QCOMPARE(TAPOperList::instance(), w);
    QCOMPARE(names(*w), (QStringList{"1:Первая"}));
}

void tst_Generation::aRunDoesNotStartWhileAnotherIsOpen() {
    addTemplate(QStringLiteral("Первая"), 0);
    TAPOperList* w = generate();
    QVERIFY(w);
    MessageScript box;
    box.answer(MessageButton::Ok);
    GenerateAPOperations(m_case->host.get(), m_source, 0);
    QCOMPARE(box.texts(), (QStringList{aptext::RunOpen}));
    QCOMPARE(TAPOperList::instance(), w);
    // A positive mode ends the call silently.
    delete w;
    GenerateAPOperations(m_case->host.get(), m_source, 1);
    QVERIFY(!TAPOperList::instance());
}

void tst_Generation::reorderAndDeleteRenumber() {
    addTemplate(QStringLiteral("А"), 0);
    addTemplate(QStringLiteral("Б"), 1);
    addTemplate(QStringLiteral("В"), 2);
    TAPOperList* w = generate();
    QVERIFY(w);
    ClientDataSet& rows = w->model().rows();
    rows.setRecNo(1);
    QVERIFY(!w->actions().aUp->isEnabled());
    w->actions().aDown->trigger();
    QCOMPARE(names(*w), (QStringList{"1:Б", "2:А", "3:В"}));
    QCOMPARE(rows.recNo(), 2);
    MessageScript box;
    box.answer(MessageButton::Yes);
    w->actions().aDel->trigger();
    QCOMPARE(box.texts(), (QStringList{aptext::AskDeleteOperation}));
    QCOMPARE(names(*w), (QStringList{"1:Б", "2:В"}));
}

// A number parameter marked visible shows its column under its name; a date parameter changes no column.
void tst_Generation::extraDataColumnsFollowTheDictionary() {
    m_case->server->execute("DELETE FROM OP_Oper_ExtDataNames WHERE id_business = 1");
    m_case->server->execute(
        "INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) VALUES "
        "(1, 1, 3, 'Ставка', 1), (1, 2, 2, 'Договор', 0), (1, 3, 1, 'Срок', 1)");
    addTemplate(QStringLiteral("А"), 0);
    TAPOperList* w = generate();
    QVERIFY(w);
    DataGrid& grid = w->listGrid();
    const int dig3 = grid.columnOfField(QStringLiteral("Dig3"));
    QVERIFY(grid.isColumnVisible(dig3));
    QCOMPARE(grid.column(dig3).title, QStringLiteral("Бюджет|Ставка"));
    QVERIFY(!grid.isColumnVisible(grid.columnOfField(QStringLiteral("Str2"))));
    QCOMPARE(grid.column(grid.columnOfField(QStringLiteral("Dig1"))).title, QStringLiteral("Бюджет|Число 1"));
}

// The list's layout comes back with the next run of the business: a width set by the user and the frozen
// columns chosen in "Настройка"; a column the dictionary hides since stays hidden though the layout showed
// it. The window comes back where the user left it.
void tst_Generation::layoutIsKeptPerBusinessBelowTheDictionary() {
    // Text 2 named as its column is titled by default, so the layout keeps it under one title throughout.
    m_case->server->execute("DELETE FROM OP_Oper_ExtDataNames WHERE id_business = 1");
    m_case->server->execute("INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) "
                            "VALUES (1, 2, 2, 'Строка 2', 1)");
    addTemplate(QStringLiteral("А"), 0);
    const QRect placed(20, 30, 740, 360);
    {
        std::unique_ptr<TAPOperList> w(generate());
        QVERIFY(w);
        w->setGeometry(placed);
        DataGrid& grid = w->listGrid();
        QCOMPARE(grid.frozenColumns(), 0);
        QVERIFY(grid.isColumnVisible(grid.columnOfField(QStringLiteral("Str2"))));
        grid.setColumnWidth(grid.columnOfField(QStringLiteral("OpName")), 233);
        ModalScript modal;
        modal.add([](QDialog& settings) {
            ravel::test::child<QDoubleSpinBox>(settings, "spFrozen")->setValue(3);
            settings.accept();
        });
        w->actions().aSet->trigger();
        QCOMPARE(modal.pending(), 0);
        QCOMPARE(grid.frozenColumns(), 3);
    }
    m_case->server->execute("UPDATE OP_Oper_ExtDataNames SET Visible = 0 WHERE id_business = 1");
    TAPOperList* again = generate();
    QVERIFY(again);
    DataGrid& grid = again->listGrid();
    QCOMPARE(grid.columnWidth(grid.columnOfField(QStringLiteral("OpName"))), 233);
    QCOMPARE(grid.frozenColumns(), 3);
    QCOMPARE(again->geometry(), placed);
    QVERIFY(!grid.isColumnVisible(grid.columnOfField(QStringLiteral("Str2"))));
}

void tst_Generation::kindColumnShowsThePictureOfTheKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("picture");
    QTest::newRow("empty") << 0 << int(ArcRowLook::IconEmpty);
    QTest::newRow("ware") << 1 << int(ArcRowLook::IconWare);
    QTest::newRow("ware opening balance") << 101 << int(ArcRowLook::IconWare);
    QTest::newRow("finance") << 2 << int(ArcRowLook::IconFinance);
    QTest::newRow("money opening balance") << 102 << int(ArcRowLook::IconFinance);
    QTest::newRow("service") << 3 << int(ArcRowLook::IconService);
    QTest::newRow("service opening balance") << 103 << int(ArcRowLook::IconService);
    QTest::newRow("offset: its own") << 4 << int(ArcRowLook::IconOffset);
    QTest::newRow("reservation") << 201 << int(ArcRowLook::IconReservation);
    QTest::newRow("rate difference") << -1 << int(ArcRowLook::IconRateDifference);
    QTest::newRow("any other") << 5 << int(ArcRowLook::NoIcon);
}

// The "Тип" cell draws the kind's picture and no name: a generated finance operation's cell holds the
// finance badge's colour where the name's first letter would start.
void tst_Generation::kindColumnShowsThePictureOfTheKind() {
    QFETCH(int, kind);
    QFETCH(int, picture);
    QCOMPARE(KindIconDelegate::iconOf(kind), picture);
    if (kind != 2)
        return;
    addTemplate(QStringLiteral("А"), 0);
    TAPOperList* w = generate();
    QVERIFY(w);
    QTableView* view = w->listGrid().view();
    const QRect cell = view->visualRect(view->model()->index(0, w->listGrid().columnOfField("OperVidName")));
    const QImage shot = view->viewport()->grab().toImage();
    const QImage badge = ArcCellDelegate::icon(ArcRowLook::IconFinance).toImage();
    QCOMPARE(shot.pixelColor(cell.left() + 2 + 1, cell.top() + 1 + 8), badge.pixelColor(1, 8));
}

void tst_Generation::aCorrectedSumIsTheSumSent() {
    addTemplate(QStringLiteral("А"), 0);
    TAPOperList* w = generate();
    QVERIFY(w);
    ClientDataSet& rows = w->model().rows();
    rows.edit();
    rows.fieldByName(QStringLiteral("SummOper_F"))->setValue(123.45);
    rows.post();
    create(*w);
    QCOMPARE(
        count(QStringLiteral("SELECT PriceOper_m4 FROM op_Oper2 WHERE id_OperParent = %1").arg(m_source)),
        qint64(1234500));
}

// Catches «Сумма» shown «300» where every window writes «300,00», in its cell and in the sum of the
// cells chosen under the grid.
void tst_Generation::sumsShowAsMoney() {
    addTemplate(QStringLiteral("А"), 0);
    TAPOperList* w = generate();
    QVERIFY(w);
    ClientDataSet& rows = w->model().rows();
    rows.edit();
    rows.fieldByName(QStringLiteral("SummOper_F"))->setValue(300.0);
    rows.post();
    DataGrid& grid = w->listGrid();
    const QModelIndex cell = grid.view()->model()->index(0, grid.columnOfField(QStringLiteral("SummOper_F")));
    QCOMPARE(cell.data().toString(), QStringLiteral("300,00"));
    grid.view()->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    grid.view()->setCurrentIndex(cell);
    QTRY_COMPARE(test::child<SelectionSumBar>(w, "StatusBar1")->sumText(), QStringLiteral("Сумма: 300,00"));
}

void tst_Generation::aTemplateDateReachesTheCreatedOperation() {
    const qint64 item = addTemplate(QStringLiteral("А"), 0);
    const qint64 ms = DateTime::fromDate(2026, 3, 15).ms;
    m_case->server->execute(
        "INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, -770, 1, ?)",
        {item, QString::number(ms)});
    TAPOperList* w = generate();
    QVERIFY(w);
    create(*w);
    QCOMPARE(count(QStringLiteral("SELECT x.DateVal FROM op_OperExtData x JOIN op_Oper2 o ON o.id_Oper = "
                                  "x.id_Oper WHERE o.id_OperParent = %1 AND x.Type = 3 AND x.NumPrm = 2")
                       .arg(m_source)),
             ms);
}

// Three rows of one ware template and a finance template between them: one ware operation with the three
// lines, one finance operation.
void tst_Generation::wareRowsOfOneTemplateMakeOneOperation() {
    const qint64 ware =
        count("SELECT o.id_Oper FROM op_Oper2 o WHERE o.OperVid = 1 AND o.id_business = 1 AND "
              "COALESCE(o.Deleted, 0) = 0 AND EXISTS (SELECT 1 FROM op_OperWare w WHERE "
              "w.id_Oper = o.id_Oper) ORDER BY o.id_Oper LIMIT 1");
    QVERIFY(ware > 0);
    m_source = ware;
    m_case->server->execute(
        "INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
        "VALUES (?, 1, 0, 0, 'Списание', 0)",
        {m_cond});
    const qint64 item = count("SELECT MAX(id_ObjItem) FROM AP_ObjItem");
    for (int code : {1, 2, 6, 7, 8, 9, 3, 4, 14, 15})
        m_case->server->execute("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType) VALUES (?, ?, 0)",
                                {item, code});
    m_case->server->execute(
        "INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Znak, Amount_Koeff, Amount_B) VALUES "
        "(?, 1, '*', 0, 1), (?, 2, '*', 0, 2), (?, 3, '*', 0, 3)",
        {item, item, item});
    addTemplate(QStringLiteral("Оплата"), 1);
    TAPOperList* w = generate();
    QVERIFY(w);
    QCOMPARE(names(*w), (QStringList{"1:Списание", "2:Списание", "3:Списание", "4:Оплата"}));
    // The ware operation's visa is refused (its lines have no price): asked about, gone on from, and told.
    const QStringList texts = create(*w, {MessageButton::Yes, MessageButton::Ok});
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.last().startsWith(aptext::CreatedCount.arg(2).arg(1) + "\r\nНе завизированы:\r\n") &&
                 texts.last().endsWith(QStringLiteral(": Не введена цена")),
             qPrintable(texts.join('|')));
    // Its editor stays open over the stored operation, and closed as it is asks nothing (the prices its
    // load put into the lines counted as typed work).
    QPointer<TOperWare> editor;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare*>(top); e && e->isVisible())
            editor = e;
    QVERIFY(editor);
    {
        MessageScript none;
        QTest::mouseClick(test::child<QPushButton>(editor.data(), "btnCancel"), Qt::LeftButton);
        QTRY_VERIFY(!editor || !editor->isVisible());
        QCOMPARE(none.texts(), QStringList());
    }
    const QString children = QStringLiteral("FROM op_Oper2 WHERE id_OperParent = %1").arg(ware);
    QCOMPARE(count("SELECT COUNT(*) " + children), qint64(2));
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper IN (SELECT id_Oper " + children + ")"),
             qint64(3));
    QCOMPARE(
        count("SELECT SUM(AmountOper) FROM op_OperWare WHERE id_Oper IN (SELECT id_Oper " + children + ")"),
        qint64(6));
}

// «Генерировать» of a saved ware operation's editor did nothing: the review window must open, empty when no
// template matches, with nothing to create.
void tst_Generation::wareEditorStartsTheRunAlsoWhenNothingMatches() {
    RegisterAutopostingOpeners();
    const qint64 ware = count("SELECT MIN(id_Oper) FROM op_Oper2 WHERE OperVid = 1 AND id_business = 1 AND "
                              "COALESCE(Deleted, 0) = 0");
    QVERIFY(ware > 0);
    TOperParamz p;
    p.id_Oper = static_cast<int>(ware);
    ShowOperWare(m_case->host.get(), p);
    TOperWare* editor = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperWare*>(top))
            editor = e;
    QVERIFY(editor);
    QAction* generate = editor->actions().advAPGen;
    QVERIFY(generate->isEnabled());
    generate->trigger();
    TAPOperList* w = TAPOperList::instance();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->model().rows().recordCount(), 0);
    for (QAction* a : {w->actions().aCreate, w->actions().aDel, w->actions().aUp, w->actions().aDown})
        QVERIFY(!a->isEnabled());
}

// «ГЕНЕРАЦИЯ» of the archive was never enabled: on a row it runs the generation for that row's operation,
// and what "Создать" made is in the archive once the run tells it.
void tst_Generation::archiveRowStartsTheRunAndShowsWhatItCreated() {
    RegisterAutopostingOpeners();
    addTemplate(QStringLiteral("Первая"), 0);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = Value(qint64(1));
    p.DateFrom = m_case->server->scalar("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {m_source});
    p.DateTo = Value(DateTime::fromQDate(QDate::currentDate()));
    ShowArcWithParams(p);
    QVERIFY(TArc::instance());
    auto* frame = test::child<TfArc>(TArc::instance(), "fArc1");
    ClientDataSet& rows = *frame->model().dataSet();
    QAction* gen = frame->actions().aGen;
    QVERIFY(gen->isVisible());
    QVERIFY(rows.locate(QStringLiteral("id_Oper"), Value(m_source)));
    QCoreApplication::processEvents();
    QVERIFY(gen->isEnabled());
    gen->trigger();
    TAPOperList* w = TAPOperList::instance();
    QVERIFY(w && w->isVisible());
    QCOMPARE(names(*w), (QStringList{"1:Первая"}));
    create(*w);
    const qint64 created =
        count(QStringLiteral("SELECT MAX(id_Oper) FROM op_Oper2 WHERE id_OperParent = %1").arg(m_source));
    QVERIFY(created > 0);
    QVERIFY(rows.locate(QStringLiteral("id_Oper"), Value(created)));
}

void tst_Generation::aRefusedVisaIsNamedAskedAboutAndCounted_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("Да goes on") << true;
    QTest::newRow("Нет stops") << false;
}

// The second of three generated payments has no recipient: the server leaves it to its editor, which refuses
// the visa. Catches a refusal that names neither the operation nor its reason, a run that goes on without
// the user's word (its stop sent to the owner while the run listened on itself), a run that ends without
// saying what it created and visaed, and the refusing editor over the stored operation asking
// "Сохранить операцию?" when closed as it is.
void tst_Generation::aRefusedVisaIsNamedAskedAboutAndCounted() {
    QFETCH(bool, goOn);
    addTemplate(QStringLiteral("Первая"), 0);
    addTemplate(QStringLiteral("Без получателя"), 1, QString(), {1, 4, 14, 15});
    addTemplate(QStringLiteral("Третья"), 2);
    TAPOperList* w = generate();
    QVERIFY(w);
    const QStringList texts = create(*w, {goOn ? MessageButton::Yes : MessageButton::No, MessageButton::Ok});
    const QString children = QStringLiteral("FROM op_Oper2 WHERE id_OperParent = %1").arg(m_source);
    QCOMPARE(count("SELECT COUNT(*) " + children), qint64(3));
    const auto idOf = [&](int n) {
        return count(
            QStringLiteral("SELECT id_Oper %1 ORDER BY id_Oper LIMIT 1 OFFSET %2").arg(children).arg(n));
    };
    const auto title = [this](qint64 id) {
        const QString number =
            m_case->server
                ->scalar("SELECT b.Num || '-' || o.id_Oper FROM op_Oper2 o JOIN Bsn_Business b "
                         "ON b.id_business = o.id_business WHERE o.id_Oper = ?",
                         {id})
                .toString();
        const DateTime date{
            m_case->server->scalar("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {id}).toInt()};
        return QStringLiteral("№ %1 от %2").arg(number, date.date().toString(u"dd.MM.yyyy"));
    };
    const QString reason = QStringLiteral("Не введен получатель");
    QString left = title(idOf(1)) + ": " + reason;
    if (!goOn)
        left += "\r\n" + title(idOf(2)) + QStringLiteral(": визирование остановлено до неё");
    QCOMPARE(texts, (QStringList{
                        QStringLiteral("Операция %1 не завизирована:\r\n%2\r\n\r\nПродолжить визирование "
                                       "остальных операций?")
                            .arg(title(idOf(1)), reason),
                        aptext::CreatedCount.arg(3).arg(goOn ? 2 : 1) + "\r\nНе завизированы:\r\n" + left}));
    const QString visaed = children + " AND id_UserChecker IS NOT NULL";
    QCOMPARE(count("SELECT COUNT(*) " + visaed), qint64(goOn ? 2 : 1));
    QCOMPARE(count("SELECT COUNT(*) " + visaed + " AND id_Oper = " + QString::number(idOf(1))), qint64(0));
    // The refusing editor stays open over the stored operation and closes as it is without a question.
    TOperEditor* editor = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperEditor*>(top); e && e->isVisible())
            editor = e;
    QVERIFY(editor);
    QCOMPARE(editor->GetID_Oper(), int(idOf(1)));
    QPointer<TOperEditor> guard(editor);
    MessageScript none;
    QTest::mouseClick(test::child<QPushButton>(editor, "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(!guard || !guard->isVisible());
    QCOMPARE(none.texts(), QStringList());
    QCOMPARE(count("SELECT COUNT(*) " + children), qint64(3));
}

// Would catch «Генерация операций» deaf to Escape, which closes the editors, or an Escape that creates.
void tst_Generation::escapeClosesTheListCreatingNothing() {
    addTemplate(QStringLiteral("Первая"), 0);
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    QPointer<TAPOperList> w = generate();
    QVERIFY(w);
    w->activateWindow();
    w->listGrid().view()->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.data(), Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QVERIFY(!TAPOperList::instance());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), before);
}

RAVEL_TEST_RUN(tst_Generation, ravel::GuardedApplication)

} // namespace tst_generation

#include "tst_generation.moc"
