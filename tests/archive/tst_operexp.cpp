/*
 * Exports the archive of one business to a file through TOperExp, imports it into another through
 * TOperImp, and checks the files, the tables and the messages. init seeds operations in the trade
 * business, copies its catalog to the production business and gives the two their extra fields in
 * different slots, so a link or value carried over by id or slot ends up wrong and is seen.
 * exportAll and import wrap the two windows for the import cases; others feed ShowOperExp a small
 * dataset made by hand to check row look, sorting, titles and the saved layout.
 */
#include "archive/exchange/TOperExp.h"
#include "archive/exchange/TOperImp.h"
#include "archive/exchange/file/ExchangeFile.h"
#include "archive/exchange/file/OperExpFields.h"
#include "archive/frame/TfArc.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/OptionFlags.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/DataGridHeader.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ExchangeSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

namespace tst_operexp {

using namespace ravel;
using test::ExchangeSeed;

// Export files written from the archive of the trade business (100 operations of 2023 with ware lines,
// visas and two extra fields, "Проект" in Str1 and "Объем" in Dig2) and imported through the import window
// into the production business, which has the same catalog under the same names and the two extra fields
// in Str4 and Dig7.

constexpr int Operations = 100;
// The 25 purchases give 50 rows and the other 75 operations one each: 50 + 75 = 125.
constexpr int ExportRows = 125; // purchases have two lines; transfers have a mirrored side, left out

TParamBlnc yearOf2023() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = ExchangeSeed::Trade;
    p.DateFrom = Value(DateTime::fromDate(2023, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2023, 12, 31));
    return p;
}

// The export action opens the window without handing it back, so it is looked for among the
// top-level widgets. The first one found is returned, so a case should have one export window open
// at a time; null means none came up.
TOperExp* openExportWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperExp*>(w))
            return e;
    return nullptr;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class tst_OperExp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void exportOfAHundredOperationsWithExtraData();
    void importIntoAnotherBusinessByNames();
    void sameFileTwiceIsAnsweredAsImported();
    void pressedAgainAfterAnImportRefuses();
    void operationsNotImportedAreNamed();
    void remoteFileGetsAnAnswerFile();
    void badFilesAreRefusedAndWriteNothing_data();
    void badFilesAreRefusedAndWriteNothing();
    void rateDifferencesAreNamedAsLeftOut();
    void exportRowsLookAsInTheArchive_data();
    void exportRowsLookAsInTheArchive();
    void windowLayoutIsReadBackOnTheNextOpen();
    void titlesSortButCategoryAndComment();
    void gridShowsItsTitledColumnsOnly();
    void columnsShowTheirRowsWhole();

private:
    /// The archive frame over 2023 of the trade business, its rows all exported into path.
    void exportAll(const QString& path);
    /// Imports the file into the production business through the window, answering the questions.
    QStringList import(const QString& path, const QList<MessageButton>& answers, const QString& answer = {},
                       int replicatorIndex = 0);
    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) const {
        return m_server->scalar(sql, args).toInt();
    }

    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    QWidget* m_host = nullptr;
    QTemporaryDir m_dir;
    int m_chunk = 0; // operations a call of the import carries; 0: the model's own
};

void tst_OperExp::init() {
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    // The seeding writes to the database directly, before the login. The catalogs have to be there
    // before the operations refer to them and before cloneCatalog copies them to the production
    // business.
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCatalogs(db);
    // The ids start at 1000, so the 100 operations are 1000 to 1099; cases below name single ones
    // by these numbers.
    ExchangeSeed::operations(db, 1000, Operations);
    ExchangeSeed::cloneCatalog(db, ExchangeSeed::Trade, ExchangeSeed::Production);
    // Slots 1 and 2 here stand against 4 and 7 in the production business: the text goes from Str1
    // to Str4 and the number from Dig2 to Dig7 when titles are matched.
    ExchangeSeed::extraFields(db, ExchangeSeed::Trade, 1, 2);
    ExchangeSeed::extraFields(db, ExchangeSeed::Production, 4, 7);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    Options() = OptionFlags{};
    m_host = new QWidget;
    // One case sets its own chunk, so the member goes back to 0, which leaves the model's own
    // size.
    m_chunk = 0;
}

void tst_OperExp::cleanup() {
    // The windows are gathered before any is deleted, since deleting changes the list of top-level
    // widgets. QPointer turns null if one window takes another with it, and deleting null does
    // nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TOperExp*>(w) || qobject_cast<TOperImp*>(w))
            windows << w;
    qDeleteAll(windows);
    delete m_host;
    m_dm.reset();
    m_server.reset();
}

void tst_OperExp::exportAll(const QString& path) {
    auto* frame = new TfArc(m_host);
    (new QVBoxLayout(m_host))->addWidget(frame);
    m_host->show();
    frame->SetParams(yearOf2023());
    frame->Refresh(-1, false);
    QAction* all = frame->actions().aExportAll;
    QVERIFY(all->isEnabled());
    all->trigger();
    TOperExp* w = openExportWindow();
    QVERIFY(w);
    // The message script must exist before SaveClick, which reports the end of the export in a
    // message box. The window itself stays open afterwards and is removed in cleanup.
    MessageScript done;
    done.answer(MessageButton::Ok);
    w->SaveClick(path);
    QCOMPARE(done.texts(), QStringList{QStringLiteral("Экспорт завершен")});
}

QStringList tst_OperExp::import(const QString& path, const QList<MessageButton>& answers,
                                const QString& answer, int replicatorIndex) {
    auto* w = ShowOperImp(nullptr, Value());
    ravel::test::child<QLineEdit>(w, "edFile")->setText(path);
    ravel::test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(ExchangeSeed::Production);
    // The replicators are read again after the business is set, and only then is the index chosen;
    // 0 is used for an ordinary file and 1 for the remote one.
    w->reloadReplicators();
    ravel::test::child<QComboBox>(w, "cbReplicator")->setCurrentIndex(replicatorIndex);
    w->model().SetChunk(m_chunk);
    // The answers are used in the order the questions come: import, result, then visas or the
    // answer file.
    MessageScript script;
    for (MessageButton b : answers)
        script.answer(b);
    w->ImportClick(answer);
    delete w;
    return script.texts();
}

// Catches rate differences or mirrored sides in the file, categories missing from ware rows, header rows
// added twice or with the wrong titles, and the business's extra fields not shown under their names.
void tst_OperExp::exportOfAHundredOperationsWithExtraData() {
    // The steps of exportAll are repeated here rather than called, since this case examines the
    // window before saving and saves twice.
    auto* frame = new TfArc(m_host);
    (new QVBoxLayout(m_host))->addWidget(frame);
    m_host->show();
    frame->SetParams(yearOf2023());
    frame->Refresh(-1, false);
    frame->actions().aExportAll->trigger();
    TOperExp* w = openExportWindow();
    QVERIFY(w);
    QCOMPARE(w->model().operationRowCount(), ExportRows);
    QCOMPARE(ravel::test::child<QLabel>(w, "StatusBar1")->text(), QStringLiteral("Всего записей: 125"));
    QCOMPARE(ravel::test::child<QLabel>(w, "StatusBar2")->text(), QStringLiteral("Операций: 100"));
    const DataGrid& grid = *ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1");
    // A title has two levels parted by '|'. Str1 carries a field of the trade business; Str3
    // belongs to no field there, and so its column stays hidden.
    for (int i = 0; i < grid.columnCount(); ++i) {
        if (grid.column(i).fieldName == u"Str1") {
            QVERIFY(grid.column(i).visible);
            QCOMPARE(grid.column(i).title, QStringLiteral("Бюджет|Проект"));
        }
        if (grid.column(i).fieldName == u"Str3")
            QVERIFY(!grid.column(i).visible);
    }

    const QString first = m_dir.filePath("first.ads");
    const QString second = m_dir.filePath("second.ads");
    {
        MessageScript done;
        done.answer(MessageButton::Ok).answer(MessageButton::Ok);
        // The second save must not find header rows left over from the first: each file holds 30
        // of them, and the window's own list stays at 125 rows.
        w->SaveClick(first);
        w->SaveClick(second);
        QCOMPARE(done.log().size(), 2);
        QCOMPARE(done.log().first().kind, MessageKind::Information);
    }
    QCOMPARE(w->model().operationRowCount(), ExportRows);
    for (const QString& path : {first, second}) {
        ClientDataSet file;
        ExchangeFile::loadOperExport(file, path);
        QCOMPARE(file.fieldCount(), 152);
        // 125 operation rows and 30 header rows, one for each extra field slot, make 155. Header
        // rows have id_Oper -1.
        QCOMPARE(file.recordCount(), ExportRows + 30);
        QHash<QString, QString> headers;
        int withProject = 0;
        int wareRows = 0;
        // The expected category is read from the server, so the file is compared with the catalog
        // and not with a text copied into the test.
        const QString sugarCtg = m_server
                                     ->scalar("SELECT c.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON "
                                              "c.id_Ctg_Goods = g.id_Ctg_Goods WHERE g.id_Goods = 1")
                                     .toString();
        for (int r = 0; r < file.recordCount(); ++r) {
            file.setCurrentRow(r);
            const qint64 id = file.fieldByName("id_Oper")->value().toInt();
            // Checked before the header rows are skipped, so they too have to carry the business.
            QCOMPARE(file.fieldByName("id_business")->value().toInt(), ExchangeSeed::Trade);
            if (id == -1) {
                // In a header row OperNum holds the field's name and WareName its title with the
                // type after '@'. The hash is keyed by field name, so a slot written twice in
                // place of another would leave fewer than 30 entries.
                headers.insert(file.fieldByName("OperNum")->value().toString(),
                               file.fieldByName("WareName")->value().toString());
                continue;
            }
            QVERIFY(!file.fieldByName("is_Mirr")->value().toBool());
            withProject += file.fieldByName("Str1")->value().isNull() ? 0 : 1;
            if (file.fieldByName("id_Goods")->value().toInt() == ExchangeSeed::Sugar) {
                ++wareRows;
                QCOMPARE(file.fieldByName("CtgName")->value().toString(), sugarCtg);
            }
        }
        QCOMPARE(headers.size(), 30);
        // The type after '@' is 2 for text and 1 for a number, the same values that op_OperExtData
        // keeps in Type. Slots without a field of the business are in the file with a general
        // title, such as 'Строка 3'.
        QCOMPARE(headers.value("Str1"), QStringLiteral("Бюджет|Проект@2"));
        QCOMPARE(headers.value("Dig2"), QStringLiteral("Бюджет|Объем@1"));
        QCOMPARE(headers.value("Str3"), QStringLiteral("Бюджет|Строка 3@2"));
        QCOMPARE(headers.value("Dig7"), QStringLiteral("Бюджет|Число 7@1"));
        QCOMPARE(withProject, 25 * 2 + 25); // every second operation: purchases (two rows) and receipts
        QCOMPARE(wareRows, 50);
    }
    // The time is written 13-05, since a colon is not allowed in Windows file names.
    QCOMPARE(OperExpModel::defaultFileName(QDateTime(QDate(2024, 3, 1), QTime(13, 5))),
             QStringLiteral("Export 2024-03-01 13-05"));

    ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->selectRows({0, 1});
    MessageScript script;
    script.answer(MessageButton::Yes);
    w->DeleteClick();
    QCOMPARE(script.log().first().text, QStringLiteral("Удалить операции?"));
    QCOMPARE(w->model().operationRowCount(), ExportRows - 2);
}

// After an import clears the file and the business, "Импортировать" pressed again asked about visaing again
// instead of refusing; the refusal names the file missing, the file first as it is what is imported.
void tst_OperExp::pressedAgainAfterAnImportRefuses() {
    const QString path = m_dir.filePath("trade.ads");
    exportAll(path);
    auto* w = ShowOperImp(nullptr, Value());
    auto* file = ravel::test::child<QLineEdit>(w, "edFile");
    file->setText(path);
    ravel::test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(ExchangeSeed::Production);
    auto* button = ravel::test::child<QPushButton>(w, "btnImport");
    {
        // Three boxes come: the question to import, the result and the question to visa, here
        // answered with No.
        MessageScript script;
        script.answer(MessageButton::Yes).answer(MessageButton::Ok).answer(MessageButton::No);
        // A real mouse click goes through the button itself, unlike ImportClick in the helper, so
        // a button left disabled would fail the case.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(script.pending(), 0);
        QCOMPARE(script.texts().value(2), QStringLiteral("Завизировать операции???"));
    }
    QVERIFY(file->text().isEmpty());
    const int imported = count("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 2");
    MessageScript script;
    script.answer(MessageButton::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.log().size(), 1);
    QCOMPARE(script.log().first().caption, QStringLiteral("Выберите файл"));
    QCOMPARE(script.log().first().text, QStringLiteral("Не выбран файл данных."));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 2"), imported);
    delete w;
}

// Catches objects resolved in the sending business, extra values put into the sender's slots instead of
// the slots of the same titles, a value of one operation reaching the next, visas taken from the file,
// and a visa question that visas nothing.
void tst_OperExp::importIntoAnotherBusinessByNames() {
    const QString path = m_dir.filePath("trade.ads");
    exportAll(path);
    const QStringList texts = import(path, {MessageButton::Yes, MessageButton::Ok, MessageButton::No});
    QCOMPARE(texts.value(0), QStringLiteral("Импортировать операции?"));
    QCOMPARE(texts.value(1), QStringLiteral("Операции успешно импортированы. Всего 100 операций. Их номера "
                                            "приведены в списке"));
    QCOMPARE(texts.value(2), QStringLiteral("Завизировать операции???"));
    // Begins at FROM and ends inside the WHERE, so each query puts its SELECT in front and may add
    // conditions behind.
    const QString mine = "FROM op_Oper2 o WHERE o.id_business = 2";
    QCOMPARE(count("SELECT COUNT(*) " + mine), Operations);
    // The visa question was answered with No, so no operation carries a check date;
    // sameFileTwiceIsAnsweredAsImported answers Yes and finds 100.
    QCOMPARE(count("SELECT COUNT(*) " + mine + " AND o.CheckDate IS NOT NULL"), 0);
    // Every object the operations name is the production business's own.
    for (const char* side : {"id_Acc", "id_Acc_Ext", "id_Warehouse", "id_Repr"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) %1 AND o.%2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                                      "v_Obj v WHERE v.ID = o.%2 AND v.id_bsn = 2)")
                           .arg(mine, QLatin1String(side))),
                 0);
    // 50 lines from the 25 purchases and 25 from the other operations with a ware.
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper WHERE "
                   "o.id_business = 2"),
             75);
    // Compares money rather than rows: the rounded sum of amount times price must be the same on
    // both sides, so a lost quantity or price shows even when the number of lines is right.
    QCOMPARE(count("SELECT ROUND(TOTAL(w.AmountOper * w.PriceOper_m4)) FROM op_OperWare w JOIN op_Oper2 o ON "
                   "o.id_Oper = w.id_Oper WHERE o.id_business = 2"),
             count("SELECT ROUND(TOTAL(w.AmountOper * w.PriceOper_m4)) FROM op_OperWare w JOIN op_Oper2 o ON "
                   "o.id_Oper = w.id_Oper WHERE o.id_business = 1 AND o.id_Oper >= 1000"));
    // Every second operation has the extra values, 50 of 100. The text left slot 1 of the sender
    // and must sit in slot 4 here.
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperExtData e JOIN op_Oper2 o ON o.id_Oper = e.id_Oper WHERE "
                   "o.id_business = 2 AND e.Type = 2 AND e.NumPrm = 4 AND e.StrVal LIKE 'Проект %'"),
             50);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperExtData e JOIN op_Oper2 o ON o.id_Oper = e.id_Oper WHERE "
                   "o.id_business = 2 AND e.Type = 1 AND e.NumPrm = 7"),
             50);
    // 50 texts and 50 numbers are 100 in all, so nothing was left in the sender's slots and no
    // operation took over the values of its neighbour.
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperExtData e JOIN op_Oper2 o ON o.id_Oper = e.id_Oper WHERE "
                   "o.id_business = 2"),
             100);
    // id_LC_Oper keeps the number the operation has in the sending business, from 1000 on. The
    // date check below finds the source operation by it.
    QCOMPARE(count("SELECT COUNT(*) " + mine + " AND o.id_UserCreator = 1 AND o.id_LC_Oper >= 1000"),
             Operations);
    // Each on the date it has in the sending business, not the day of the import.
    QCOMPARE(count("SELECT COUNT(*) " + mine +
                   " AND o.DateCreate = (SELECT s.DateCreate FROM op_Oper2 s "
                   "WHERE s.id_Oper = o.id_LC_Oper AND s.id_business = 1)"),
             Operations);
}

// Catches a file imported twice: the second import creates nothing and says why.
void tst_OperExp::sameFileTwiceIsAnsweredAsImported() {
    const QString path = m_dir.filePath("trade.ads");
    exportAll(path);
    import(path, {MessageButton::Yes, MessageButton::Ok, MessageButton::Yes});
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 2 AND CheckDate IS NOT NULL"),
             Operations);
    // Only two answers: with nothing imported there is nothing to visa, and the third question
    // must not come.
    const QStringList again = import(path, {MessageButton::Yes, MessageButton::Ok});
    QString named;
    // The message names the first ten operations, 1000 to 1009, and puts the other 90 into one
    // closing line.
    for (int id = 1000; id < 1010; ++id)
        named += QStringLiteral("\r\n№ %1 от 01.01.2023 — импортирована в этот бизнес ранее").arg(id);
    // Nothing stored: no word of success.
    QCOMPARE(again.value(1),
             QStringLiteral("Ни одна операция не импортирована.\r\nУже были импортированы ранее и пропущены: "
                            "100\r\nНе импортированы 100 из 100 операций файла:") +
                 named + QStringLiteral("\r\n… и ещё 90"));
    QCOMPARE(again.size(), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 2"), Operations);
}

// Catches operations of a file that are not created and not said to be: each is named by its number and
// date in the file, with the reason (imported before, no number), and counted against the file's.
void tst_OperExp::operationsNotImportedAreNamed() {
    const QString path = m_dir.filePath("trade.ads");
    exportAll(path);
    // Three operations of the file went in before, alone; a row of the file carries no number.
    auto craft = [&](const QString& name, const std::function<bool(qint64)>& keep, bool keyless) {
        // The exported file is loaded anew for each variant, so one variant's deletions do not
        // reach the next.
        ClientDataSet file;
        ExchangeFile::loadOperExport(file, path);
        // Goes from the last row to the first: deleting a row shifts those after it, and these
        // have been visited already.
        for (int r = file.recordCount() - 1; r >= 0; --r) {
            file.setCurrentRow(r);
            const qint64 id = file.fieldByName("id_Oper")->value().toInt();
            // Header rows, id_Oper -1, are kept, since the titles of the extra fields are in them.
            if (id != -1 && !keep(id))
                file.deleteRecord();
        }
        // The row without a number has id_Oper 0 and gets the business of the others, so that the
        // missing number is the one reason to leave it out.
        if (keyless) {
            file.append();
            file.fieldByName("id_Oper")->setValue(0);
            file.fieldByName("id_business")->setValue(ExchangeSeed::Trade);
            file.post();
        }
        // The deletions and the appended row are merged into the data, so the saved file looks
        // like an exported one and not like a changed one.
        file.mergeChangeLog();
        const QString out = m_dir.filePath(name);
        writeBytes(out, file.saveToBytes());
        return out;
    };
    // 1030, 1031 and 1050 go in first; the later import of the whole file has to name exactly
    // these three as imported earlier.
    const QString some = craft(
        "some.ads", [](qint64 id) { return id == 1030 || id == 1031 || id == 1050; }, false);
    const QString all = craft(
        "all.ads", [](qint64) { return true; }, true);
    QCOMPARE(
        import(some, {MessageButton::Yes, MessageButton::Ok, MessageButton::No}).value(1),
        QStringLiteral("Операции успешно импортированы. Всего 3 операций. Их номера приведены в списке"));
    // 100 operations less the 3 stored before leave 97. Not imported are those 3 and the row
    // without a number, 4 of 101. That row follows 125 operation and 30 header rows, so it is row
    // 156.
    const QStringList texts = import(all, {MessageButton::Yes, MessageButton::Ok, MessageButton::No});
    QCOMPARE(
        texts.value(1),
        QStringLiteral("Операции успешно импортированы. Всего 97 операций. Их номера приведены в списке\r\n"
                       "Уже были импортированы ранее и пропущены: 3\r\n"
                       "Не импортированы 4 из 101 операций файла:\r\n"
                       "строка %1 файла — нет номера операции\r\n"
                       "№ 1030 от 02.01.2023 — импортирована в этот бизнес ранее\r\n"
                       "№ 1031 от 02.01.2023 — импортирована в этот бизнес ранее\r\n"
                       "№ 1050 от 03.01.2023 — импортирована в этот бизнес ранее")
            .arg(ExportRows + 30 + 1));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 2"), Operations);
}

// Catches an answer file that misses an operation, carries our ids where the sender's are due, or has
// its two fields in another order or type.
void tst_OperExp::remoteFileGetsAnAnswerFile() {
    // Linking replicator 5 to business 2 puts it into the window's list, where it is chosen by
    // index 1.
    m_server->execute(
        "INSERT INTO Rpl_Replicator (id_Replicator, Name, ShortName) VALUES (5, 'Филиал', 'Ф')");
    m_server->execute("INSERT INTO Rpl_ReplBusiness (id_Replicator, id_business) VALUES (5, 2)");
    ClientDataSet remote;
    // The remote file lacks ContrAgentName and is_Mirr, so the reader has to do without them. The
    // other fields come from OperExpFields, with its types and sizes.
    for (const FieldDef& f : OperExpFields::all())
        if (f.name != u"ContrAgentName" && f.name != u"is_Mirr")
            remote.addField(f.name, f.type, f.size);
    remote.createDataSet();
    const QString bank = m_server->scalar("SELECT Name FROM Acc_Acc WHERE id_Acc = 2").toString();
    const QString rub = m_server->scalar("SELECT Name FROM Crn_Currency WHERE Id_Currency = 1").toString();
    // Three rows, two operations: 502 comes twice and before 501. id_Oper is 7 in every row, so it
    // is id_LC_Oper that has to tell the operations apart.
    for (int key : {502, 501, 502}) {
        remote.append();
        remote.fieldByName("id_Oper")->setValue(7);
        remote.fieldByName("id_LC_Oper")->setValue(key);
        remote.fieldByName("id_business")->setValue(77);
        remote.fieldByName("OperVid")->setValue(2);
        remote.fieldByName("OperTypeIn")->setValue(true);
        remote.fieldByName("CurrencyOperName")->setValue(rub);
        remote.fieldByName("PriceOper")->setValue(10.0 * key);
        remote.fieldByName("id_Acc")->setValue(1);
        remote.fieldByName("SrcName")->setValue(bank);
        remote.post();
    }
    const QString path = m_dir.filePath("remote.ads");
    remote.saveToFile(path);
    const QString answer = m_dir.filePath("remote.adr");
    // With a remote file the third question offers the answer file instead of visas; Yes writes it
    // to the path given.
    const QStringList texts =
        import(path, {MessageButton::Yes, MessageButton::Ok, MessageButton::Yes}, answer, 1);
    QVERIFY2(texts.value(2).startsWith("Сформировать ответ"), qPrintable(texts.join('|')));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 2 AND id_Replicator = 5"), 2);

    ClientDataSet adr;
    adr.loadFromFile(answer);
    QCOMPARE(adr.fieldNames(), (QStringList{"id_Oper", "id_LC_Oper"}));
    QCOMPARE(adr.field(0)->dataType(), FieldType::Integer);
    QCOMPARE(adr.field(1)->dataType(), FieldType::Integer);
    QCOMPARE(adr.recordCount(), 2);
    // The answer is in the order of the sender's numbers, 501 and then 502, although the file
    // began with 502. Looking up our id from the first field must lead back to the same sender's
    // number.
    for (int r = 0; r < 2; ++r) {
        const qint64 key = adr.valueAt(r, 1).toInt();
        QCOMPARE(key, 501 + r);
        QCOMPARE(count("SELECT id_LC_Oper FROM op_Oper2 WHERE id_Oper = ?", {adr.valueAt(r, 0)}), key);
    }
}

// 'fault' names the damage that the test applies, 'message' the full text expected. The last two
// rows get past the question to import; the others are refused before it.
void tst_OperExp::badFilesAreRefusedAndWriteNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("flipped byte") << "flip"
                                  << "Файл «bad.ads» не является файлом экспорта операций: Файл данных "
                                     "поврежден: контрольная сумма не сходится";
    QTest::newRow("truncated") << "cut"
                               << "Файл «bad.ads» не является файлом экспорта операций: Файл данных "
                                  "обрывается: он записан не полностью";
    QTest::newRow("not a dataset file") << "text"
                                        << "Файл «bad.ads» не является файлом экспорта операций: Это не "
                                           "файл данных программы";
    QTest::newRow("key as text") << "keyText"
                                 << "Файл «bad.ads» не является файлом экспорта операций: поле "
                                    "id_Oper имеет тип «текст»";
    QTest::newRow("no business") << "noBusiness"
                                 << "Файл «bad.ads» не является файлом экспорта операций: нет "
                                    "поля id_business";
    QTest::newRow("comment too long") << "longText"
                                      << "Файл «bad.ads» не является файлом экспорта операций: "
                                         "текст поля OpComment в строке 1 длиннее 1000 символов";
    QTest::newRow("two businesses") << "mixed"
                                    << "В списке присутствуют операции из разных бизнесов. Импорт "
                                       "невозможен.";
    // The production business has closed the first day of the file: the first operation is refused by
    // its own date.
    QTest::newRow("a day the business has closed")
        << "closedDay"
        << "Импорт не выполнен, ни одна операция не сохранена: сервер не создал операцию № 1000 от "
           "01.01.2023: день операции 01.01.2023 закрыт в этом бизнесе.";
    // Calls carry 30 operations, so 1050 is in the second (1030 to 1059) and 1070 in the third
    // (1060 to 1089); two calls have gone through when the currency is refused.
    QTest::newRow("unknown currency in the third call")
        << "unknownCurrency"
        << "Импорт не выполнен, ни одна операция не сохранена: Валюта «XXX» не найдена.";
}

// Catches a damaged or crafted file that reaches the server, and an import that fails halfway yet keeps
// the operations sent before the failure.
void tst_OperExp::badFilesAreRefusedAndWriteNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QString good = m_dir.filePath("trade.ads");
    exportAll(good);
    const QString bad = m_dir.filePath("bad.ads");
    QByteArray bytes = bytesOf(good);
    if (fault == u"flip") {
        // XOR with a nonzero value is sure to change the byte, and the size stays the same, so the
        // checksum has to tell.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    } else if (fault == u"cut") {
        bytes.truncate(bytes.size() - 100);
    } else if (fault == u"text") {
        bytes = "id_Oper;OperVid\n1;2\n";
    } else {
        // The remaining faults need a readable file: the good one is taken apart and put together
        // with other field definitions or values. For closedDay nothing is changed, as its fault
        // lies in the server's data.
        ClientDataSet file;
        ExchangeFile::loadOperExport(file, good);
        DataPacket packet = file.data();
        ClientDataSet crafted;
        for (FieldDef f : packet.fields) {
            if (fault == u"noBusiness" && f.name == u"id_business")
                continue;
            if (fault == u"keyText" && f.name == u"id_Oper")
                f.type = FieldType::String;
            // The field is widened to 2000, so that a text of 1001 characters fits into the file
            // and is stopped by the limit of 1000 at import.
            if (fault == u"longText" && f.name == u"OpComment")
                f.size = 2000;
            crafted.addField(f.name, f.type, f.size);
        }
        crafted.setData(packet);
        for (int r = 0; r < crafted.recordCount(); ++r) {
            crafted.setCurrentRow(r);
            crafted.edit();
            if (fault == u"longText" && r == 0)
                crafted.fieldByName("OpComment")->setValue(QString(1001, QLatin1Char('x')));
            if (fault == u"mixed" && r == 0)
                crafted.fieldByName("id_business")->setValue(2);
            // An operation in the middle of the file names an account the production business lacks (made
            // awaiting approval), a later one a currency nobody has (refused).
            if (fault == u"unknownCurrency" && crafted.fieldByName("id_Oper")->value().toInt() == 1050)
                crafted.fieldByName("SrcName")->setValue(QStringLiteral("Нет такого счета"));
            if (fault == u"unknownCurrency" && crafted.fieldByName("id_Oper")->value().toInt() == 1070)
                crafted.fieldByName("CurrencyOperName")->setValue(QStringLiteral("XXX"));
            crafted.post();
        }
        bytes = crafted.saveToBytes();
    }
    writeBytes(bad, bytes);
    const qint64 before = count("SELECT COUNT(*) FROM op_Oper2");
    // A file the reader refuses is refused before the question to import.
    const bool asked = fault == u"unknownCurrency" || fault == u"closedDay";
    // The day is closed in the production business only, after the export was made, so the file
    // itself is a good one.
    if (fault == u"closedDay")
        m_server->execute(QStringLiteral("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (?, ?, 2)"),
                          {ExchangeSeed::Production, DateTime::fromDate(2023, 1, 1).ms});
    m_chunk = 30; // the file goes in four calls: the failing one is not the first
    // Operation 1050 names an account that does not exist and would be created with it, so
    // accounts are counted too: none may stay after the failure.
    const qint64 accounts = count("SELECT COUNT(*) FROM Acc_Acc");
    const QStringList texts =
        import(bad, asked ? QList{MessageButton::Yes, MessageButton::Ok} : QList{MessageButton::Ok});
    // The refusal is the last box: the only one for a bad file, the second after the question for
    // the other two.
    QCOMPARE(texts.last(), message);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before);
    QCOMPARE(count("SELECT COUNT(*) FROM Acc_Acc"), accounts);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperExtData e JOIN op_Oper2 o ON o.id_Oper = e.id_Oper WHERE "
                   "o.id_business = 2"),
             0);
}

// One archive row as the export window gets it: kind, business, counterparty, representatives, days
// apart and visa.
struct LookRow {
    int kind;
    const char* business;
    const char* counterparty;
    qint64 repr;
    qint64 reprEx;
    const char* reprName;
    int dtDiff;
    bool visa;
};

// Defines just the fields that decide a row's look and puts one row into them, operation 1000. The
// export list has many more, so the window has to cope with fields the source lacks.
void archiveRow(ClientDataSet& ds, const LookRow& r) {
    for (const char* name : {"id_Oper", "OperVid", "id_business", "id_Repr", "id_Repr_Ex", "DTDiff"})
        ds.addField(QString::fromLatin1(name), FieldType::Integer);
    for (const char* name : {"BusinessName", "ContrAgentName", "ReprName"})
        ds.addField(QString::fromLatin1(name), FieldType::String, 50);
    ds.addField("HasViza", FieldType::Boolean);
    ds.createDataSet();
    auto set = [&ds](const char* name, const Value& v) { ds.fieldByName(name)->setValue(v); };
    // Empty text and id 0 become null values, so a case can say that a name or a person is missing
    // with a plain literal. The text pointer itself must not be null, as its first character is
    // read.
    auto text = [](const char* t) { return *t ? Value(QString::fromUtf8(t)) : Value(); };
    auto id = [](qint64 v) { return v ? Value(v) : Value(); };
    ds.append();
    set("id_Oper", Value(qint64(1000)));
    set("OperVid", Value(qint64(r.kind)));
    set("id_business", Value(ExchangeSeed::Trade));
    set("BusinessName", text(r.business));
    set("ContrAgentName", text(r.counterparty));
    set("id_Repr", id(r.repr));
    set("id_Repr_Ex", id(r.reprEx));
    set("ReprName", text(r.reprName));
    set("DTDiff", Value(qint64(r.dtDiff)));
    set("HasViza", Value(r.visa));
    ds.post();
}

// Catches rows the export leaves out without a word: the rate differences chosen are named, and the rows
// are told apart from the operations they make (two lines, one operation; a mirrored side, none more).
void tst_OperExp::rateDifferencesAreNamedAsLeftOut() {
    ClientDataSet src;
    for (const char* name : {"id_Oper", "OperVid", "id_business"})
        src.addField(QString::fromLatin1(name), FieldType::Integer);
    src.addField("is_Mirr", FieldType::Boolean);
    src.createDataSet();
    // Kind -1 is a rate difference. Of the 8 rows, 1002 and both rows of 1004 go for that and the
    // second row of 1003 as a mirrored side, leaving 1001 twice, 1003 and 1005: 4 rows, 3
    // operations, 2 differences named.
    const struct {
        qint64 id;
        int kind;
        bool mirrored;
    } rows[] = {{1001, 1, false}, {1001, 1, false},  {1002, -1, false}, {1003, 1, false},
                {1003, 1, true},  {1004, -1, false}, {1004, -1, true},  {1005, 2, false}};
    for (const auto& r : rows) {
        src.append();
        src.fieldByName("id_Oper")->setValue(Value(r.id));
        src.fieldByName("OperVid")->setValue(Value(qint64(r.kind)));
        src.fieldByName("id_business")->setValue(Value(ExchangeSeed::Trade));
        src.fieldByName("is_Mirr")->setValue(Value(r.mirrored));
        src.post();
    }
    TOperExp* w = ShowOperExp(src, {});
    QCOMPARE(ravel::test::child<QLabel>(w, "StatusBar1")->text(), QStringLiteral("Всего записей: 4"));
    QCOMPARE(ravel::test::child<QLabel>(w, "StatusBar2")->text(),
             QStringLiteral("Операций: 3; курсовые разницы не экспортируются (2): № 1002, № 1004"));
}

void tst_OperExp::exportRowsLookAsInTheArchive_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<qint64>("repr");
    QTest::addColumn<qint64>("reprEx");
    QTest::addColumn<int>("dtDiff");
    QTest::addColumn<bool>("visa");
    QTest::addColumn<bool>("pale");
    QTest::addColumn<bool>("bold");
    QTest::newRow("complete sale") << 1 << "Торговля"
                                   << "Покупатель" << 5ll << 0ll << 0 << false << false << false;
    QTest::newRow("empty operation") << 0 << "Торговля"
                                     << "" << 0ll << 0ll << 0 << false << true << false;
    QTest::newRow("representative without counterparty") << 2 << "Торговля"
                                                         << "" << 5ll << 0ll << 0 << false << true << false;
    QTest::newRow("outside representative without counterparty")
        << 2 << "Торговля"
        << "" << 0ll << 7ll << 0 << false << true << false;
    QTest::newRow("no business") << 2 << ""
                                 << "Покупатель" << 5ll << 0ll << 0 << false << true << false;
    // Kind 101 is let off: with no business, and with a representative but no counterparty, it
    // would be pale by the rows above.
    QTest::newRow("opening balance without business") << 101 << ""
                                                      << "" << 5ll << 0ll << 0 << false << false << false;
    // Bold takes both conditions, a difference in days and no visa; the row after it has the same
    // 3 days with a visa and is plain.
    QTest::newRow("dated apart, not visaed") << 2 << "Торговля"
                                             << "Покупатель" << 5ll << 0ll << 3 << false << false << true;
    QTest::newRow("dated apart, visaed") << 2 << "Торговля"
                                         << "Покупатель" << 5ll << 0ll << 3 << true << false << false;
}

// Catches export rows that lose the archive's look: the pale rows of incomplete operations and the bold
// rows dated apart from their creation and not yet visaed, as the grid's model gives them to any view.
void tst_OperExp::exportRowsLookAsInTheArchive() {
    QFETCH(int, kind);
    QFETCH(QString, business);
    QFETCH(QString, counterparty);
    QFETCH(qint64, repr);
    QFETCH(qint64, reprEx);
    QFETCH(int, dtDiff);
    QFETCH(bool, visa);
    QFETCH(bool, pale);
    QFETCH(bool, bold);
    // These byte arrays own the text that LookRow points to and have to live until archiveRow has
    // put it into the dataset.
    const QByteArray b = business.toUtf8();
    const QByteArray c = counterparty.toUtf8();
    ClientDataSet src;
    archiveRow(src, {kind, b.constData(), c.constData(), repr, reprEx, "Склад", dtDiff, visa});
    TOperExp* w = ShowOperExp(src, {});
    QCOMPARE(w->model().operationRowCount(), 1);
    QAbstractItemModel* model = ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->view()->model();
    const QModelIndex cell =
        model->index(0, ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->columnOfField("OperNum"));
    // A plain row may give no background at all, so an invalid value counts as not pale; the
    // comparison with the expected flag works both ways.
    const QVariant background = model->data(cell, Qt::BackgroundRole);
    QCOMPARE(background.isValid() && background.value<QBrush>().color() == QColor(254, 211, 219), pale);
    const QVariant font = model->data(cell, Qt::FontRole);
    QCOMPARE(font.isValid() && font.value<QFont>().bold(), bold);
}

// The grid was given the export list before its columns and showed every field of the list under its raw
// name ("id_Oper", "id_OperParent", "id_old_Oper"), the titled columns never made.
void tst_OperExp::gridShowsItsTitledColumnsOnly() {
    ClientDataSet src;
    archiveRow(src, {2, "Торговля", "Покупатель", 5, 0, "Склад", 0, false});
    TOperExp* w = ShowOperExp(src, {});
    DataGrid* grid = ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1");
    QStringList shown;
    // Titles are compared with the field names without regard to case, so a column that fell back
    // to its raw name is caught in either spelling.
    for (int c : grid->visibleColumns()) {
        const QString title = grid->columnTitle(c);
        QVERIFY2(title.compare(grid->column(c).fieldName, Qt::CaseInsensitive) != 0, qPrintable(title));
        shown << title;
    }
    // -1 means the grid has no column for the field.
    for (const char* field : {"id_Oper", "id_OperParent", "id_old_Oper", "is_Mirr", "HasViza"})
        QCOMPARE(grid->columnOfField(field), -1);
    QCOMPARE(shown.mid(0, 6), (QStringList{"Виза", "Тип", "Номер", "Приход/ Расход", "Дата", "Корр."}));
}

// Clicked with the mouse: the grid's own sorting must not take the two columns either.
void tst_OperExp::titlesSortButCategoryAndComment() {
    ClientDataSet src;
    archiveRow(src, {2, "Торговля", "Покупатель", 5, 0, "Склад", 0, false});
    TOperExp* w = ShowOperExp(src, {});
    DataGrid* grid = ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1");
    // The click needs real positions, and the header has them only once the window is laid out and
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto click = [grid](const char* field) {
        DataGridHeader* h = grid->header();
        const int column = grid->columnOfField(field);
        // The column may lie outside the visible part, so it is scrolled into view before its
        // position is taken.
        grid->view()->scrollTo(grid->view()->model()->index(0, column));
        // The point is the middle of the section, 4 pixels above the lower edge of the title. The
        // check after it tells a click that would miss the header from a column that does not
        // sort.
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->titleHeight() - 4);
        QVERIFY2(h->viewport()->rect().contains(p), qPrintable(QStringLiteral("%1 at %2,%3 of %4x%5")
                                                                   .arg(field)
                                                                   .arg(p.x())
                                                                   .arg(p.y())
                                                                   .arg(h->viewport()->width())
                                                                   .arg(h->viewport()->height())));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    };
    const ClientDataSet& ds = w->model().cdsExp;
    // Sorting shows in two places, the dataset's index and the grid's sort keys; for the two
    // columns neither may change.
    const QString before = ds.indexName();
    for (const char* field : {"CtgName", "OpComment"}) {
        click(field);
        QCOMPARE(ds.indexName(), before);
        QVERIFY(grid->sortKeys().isEmpty());
    }
    // A column that does sort shows that the clicks land, without which the loop above would prove
    // nothing.
    click("ContrAgentName");
    QCOMPARE(ds.indexName().toLower(), QStringLiteral("ixcontragentname"));
    QCOMPARE(grid->sortKeys().size(), 1);
}

// Catches a layout saved under one key and read under another, and column widths thrown away when the
// export list is filled.
void tst_OperExp::windowLayoutIsReadBackOnTheNextOpen() {
    ClientDataSet src;
    archiveRow(src, {2, "Торговля", "Покупатель", 5, 0, "Склад", 0, false});
    const QRect placed(40, 50, 600, 400);
    int width = 0;
    {
        TOperExp* w = ShowOperExp(src, {});
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setGeometry(placed);
        const int col = ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->columnOfField("ContrAgentName");
        // 43 pixels are added to the width the column has, so the default or fitted width cannot
        // be taken for the saved one.
        width = ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->columnWidth(col) + 43;
        ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->setColumnWidth(col, width);
        // The window is deleted, and only then opened again, so the second one can know the width
        // and place only from the store in the folder set by init.
        delete w;
    }
    TOperExp* w = ShowOperExp(src, {});
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")
                 ->columnWidth(
                     ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1")->columnOfField("ContrAgentName")),
             width);
    QCOMPARE(w->geometry().size(), placed.size());
    QCOMPARE(w->geometry().topLeft(), placed.topLeft());

    // The import window keeps its own placement.
    const QRect imported(60, 70, 620, 480);
    {
        // Its rectangle differs from the export window's in every number, so a key shared by the
        // two windows would show.
        TOperImp* imp = ShowOperImp(nullptr, Value());
        QVERIFY(QTest::qWaitForWindowExposed(imp));
        imp->setGeometry(imported);
        delete imp;
    }
    TOperImp* imp = ShowOperImp(nullptr, Value());
    QVERIFY(QTest::qWaitForWindowExposed(imp));
    QCOMPARE(imp->geometry().size(), imported.size());
    QCOMPARE(imp->geometry().topLeft(), imported.topLeft());
}

// The list is filled row by row after the grid is made: the date column stayed as wide as its title and
// showed "10.01…", though a column is fitted to the texts of the rows it shows.
void tst_OperExp::columnsShowTheirRowsWhole() {
    auto* frame = new TfArc(m_host);
    (new QVBoxLayout(m_host))->addWidget(frame);
    m_host->show();
    frame->SetParams(yearOf2023());
    frame->Refresh(-1, false);
    frame->actions().aExportAll->trigger();
    TOperExp* w = openExportWindow();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    DataGrid* grid = ravel::test::child<ravel::DataGrid>(w, "RxDBGrid1");
    const QFontMetrics fm = grid->view()->fontMetrics();
    QAbstractItemModel* model = grid->view()->model();
    for (const char* field : {"DateCreate", "OperNum", "WareName", "SummOper", "ContrAgentName"}) {
        const int c = grid->columnOfField(QString::fromLatin1(field));
        QVERIFY(c >= 0);
        int widest = 0;
        for (int r = 0; r < 20 && r < model->rowCount(); ++r)
            widest = qMax(widest, fm.horizontalAdvance(model->data(model->index(r, c)).toString()));
        // Without this a column of empty texts would pass the comparison with a widest text of 0.
        QVERIFY(widest > 0);
        // Strictly greater, since a cell needs some room around its text; a column just as wide as
        // the text would cut it.
        QVERIFY2(
            grid->columnWidth(c) > widest,
            qPrintable(QStringLiteral("%1: %2 for %3").arg(field).arg(grid->columnWidth(c)).arg(widest)));
    }
}

RAVEL_TEST_MAIN(tst_OperExp)

} // namespace tst_operexp

#include "tst_operexp.moc"
