/*
 * Drives the archiving frame against a test server that init() starts afresh for each case, with
 * message boxes and dialogs answered by scripts queued before the click that raises them. The
 * usual path is seed(), then archiveAndExport(), which makes a run and writes it to disk, then
 * clearing the archive and reading the files back through LoadClick. Results are judged by the
 * texts the scripts collected and by SQL on the server's database, where a restored operation is
 * found by id_old_Oper because it comes back under a new id.
 */
#include "archive/exchange/TArcImp.h"
#include "archive/exchange/TfArc_Oper.h"
#include "archive/exchange/file/ExchangeFile.h"
#include "archive/exchange/model/ArcOperModel.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/RecordPackers.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ExchangeSeed.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_operexparc {

using namespace ravel;
using test::ExchangeSeed;

// Archiving the operations of the trade business (a mix of purchases, sales, receipts and transfers of
// 2023 with lines, visas and extra values) through the archiving frame: runs, archive files of at most
// 400 operations, the deletion of a run and the restore from the files, with every balance and stock
// figure of the postings compared before and after.

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Qt Test runs init() and cleanup() around each test slot, and around each row of a slot with a
// _data() partner, so operations and runs do not carry over. m_dir lasts as long as the test
// object: files left there by one case are still present in the next and are overwritten by name.
class tst_OperExpArc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void archiveToFilesAndRestoreKeepsEveryFigure();
    void partFileNamesEndAtTheirLastNumber_data();
    void partFileNamesEndAtTheirLastNumber();
    void badArchiveFilesAreRefusedAndWriteNothing_data();
    void badArchiveFilesAreRefusedAndWriteNothing();
    void fileDecidesNeitherBusinessNorCreatorNorVisa();
    void restoreDialogListsTheFilesToRead_data();
    void restoreDialogListsTheFilesToRead();
    void restoreDialogReadsItsFilesInOrder();
    void restoreFailuresAreLoggedInTheWindowsWords();
    void runListActionsFollowTheListAndTheBusiness();

private:
    void seed(int operations);
    TfArc_Oper* frame();
    QVector<Row> figures() const;
    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) const {
        return m_server->scalar(sql, args).toInt();
    }
    /// Archives every operation of 2023 and writes the archive into one file or parts beside path.
    QStringList archiveAndExport(const QString& path, const QList<MessageButton>& answers);

    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    TfArc_Oper* m_frame = nullptr;
    QTemporaryDir m_dir;
};

void tst_OperExpArc::init() {
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    // Comes after the login, so the case starts from default options whatever the login has set.
    Options() = OptionFlags{};
}

void tst_OperExpArc::cleanup() {
    // The frame goes while the data module still stands, and the data module while its server
    // still runs. The null tells frame() to build a new one in the next case.
    delete m_frame;
    m_frame = nullptr;
    m_dm.reset();
    m_server.reset();
}

// Writes straight into the server's database file on a connection of its own. The exchange
// operations are numbered from 1000, which is how the queries tell them from the demo ones.
void tst_OperExpArc::seed(int operations) {
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCatalogs(db);
    server::DemoSeed::seedOperations(db);
    ExchangeSeed::operations(db, 1000, operations);
}

// Builds the frame at first use and then returns the same one, so runs listed after one click are
// still there for the next. Operations seeded before the first call are in the database by the
// time the business is set.
TfArc_Oper* tst_OperExpArc::frame() {
    if (!m_frame) {
        m_frame = new TfArc_Oper;
        m_frame->SetBusiness(ExchangeSeed::Trade);
    }
    return m_frame;
}

// Reads the database file on a new connection, so two calls compare what is stored and not what
// the window holds.
QVector<Row> tst_OperExpArc::figures() const {
    server::Database db;
    db.open(m_server->dbPath());
    return ExchangeSeed::figures(db, ExchangeSeed::Trade);
}

// One script serves both clicks: its first answer closes the box that ends the archiving, the
// caller's answers are for the boxes of SaveClick. An export that fits one file raises one box, so
// {Ok} is enough; one split into parts announces the split first and takes {Ok, Ok}. In the
// returned texts the archiving box has index 0.
QStringList tst_OperExpArc::archiveAndExport(const QString& path, const QList<MessageButton>& answers) {
    MessageScript script;
    script.answer(MessageButton::Ok);
    frame()->AddClick(QDate(2024, 1, 1));
    for (MessageButton b : answers)
        script.answer(b);
    frame()->SaveClick(path);
    return script.texts();
}

// Catches figures that move when operations are archived or come back, lines, extra values or visas lost
// on the way through the files, a part file holding more than 400 operations, and a deletion of more than
// the chosen run.
void tst_OperExpArc::archiveToFilesAndRestoreKeepsEveryFigure() {
    seed(1000);
    const QVector<Row> before = figures();
    // Guards the comparisons below, which two empty lists would also pass.
    QVERIFY(before.size() > 10);
    const qint64 visaed =
        count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper >= 1000 AND CheckDate IS NOT NULL");
    const qint64 extra = count("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper >= 1000");
    const qint64 lines = count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper >= 1000");

    QTemporaryDir dir;
    const QStringList texts = archiveAndExport(dir.filePath("ArcExport 2024_05_01 10_30.aex"),
                                               {MessageButton::Ok, MessageButton::Ok});
    QCOMPARE(texts.value(0), QStringLiteral("Архивация завершена"));
    QCOMPARE(texts.value(1),
             QStringLiteral("Всего будет экспортировано 1000 операций.\r\nЭкспортируемые данные "
                            "будут разбиты на несколько файлов по 400 операций."));
    QCOMPARE(texts.value(2), QStringLiteral("Экспорт завершен"));
    // Archived operations leave the live view, yet the figures must stay as they were.
    QCOMPARE(count("SELECT COUNT(*) FROM v_OpLive WHERE id_Oper >= 1000"), 0);
    QCOMPARE(figures(), before);

    // 1000 operations cut by 400 give 1 to 400, 401 to 800 and 801 to 1000. The numbers are
    // positions within the export, not ids, which start at 1000.
    const QStringList parts = {"ArcExport 2024_05_01 10_30 1_400.aex",
                               "ArcExport 2024_05_01 10_30 401_800.aex",
                               "ArcExport 2024_05_01 10_30 801_1000.aex"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), parts);
    const int held[] = {400, 400, 200};
    for (int i = 0; i < parts.size(); ++i) {
        ClientDataSet file;
        ExchangeFile::loadArchive(file, dir.filePath(parts[i]));
        // Distinct ids are counted and not records, because the limit is on operations and one
        // operation may fill several rows.
        QSet<qint64> ids;
        for (int r = 0; r < file.recordCount(); ++r)
            ids.insert(file.valueAt(r, file.fieldIndex("id_Oper")).toInt());
        QCOMPARE(ids.size(), held[i]);
    }

    // A second run, then the first deleted alone.
    m_server->execute("UPDATE op_Oper2 SET DateCreate = ? WHERE id_Oper = 9",
                      {DateTime::fromDate(2023, 6, 1).ms});
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        frame()->AddClick(QDate(2024, 1, 1));
    }
    QCOMPARE(frame()->model().cdsList.recordCount(), 2);
    // DelClick works on the current row, so the cursor is put on the first run, the one holding
    // the 1000 operations.
    frame()->model().cdsList.first();
    {
        MessageScript script;
        // Two Yes answers confirm the deletion and Ok closes the final notice, hence index 2
        // below.
        script.answer(MessageButton::Yes).answer(MessageButton::Yes).answer(MessageButton::Ok);
        frame()->DelClick();
        QCOMPARE(script.texts().value(2), QStringLiteral("Архивные данные удалены "));
    }
    QCOMPARE(frame()->model().cdsList.recordCount(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper >= 1000"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = 9 AND id_Arc IS NOT NULL"), 1);
    // Deleting a run, unlike archiving, changes the figures. Were they still equal here, the
    // equality after the restore would prove nothing.
    QVERIFY(figures() != before);

    QStringList files;
    for (const QString& p : parts)
        files << dir.filePath(p);
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        frame()->LoadClick(files);
        QCOMPARE(script.texts(), QStringList{"Импорт завершен"});
    }
    QCOMPARE(figures(), before);
    QCOMPARE(count("SELECT COUNT(*) FROM v_OpLive WHERE id_old_Oper >= 1000"), 1000);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_old_Oper >= 1000 AND CheckDate IS NOT NULL"),
             visaed);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperExtData e JOIN op_Oper2 o ON o.id_Oper = e.id_Oper "
                   "WHERE o.id_old_Oper >= 1000"),
             extra);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper "
                   "WHERE o.id_old_Oper >= 1000"),
             lines);

    // The same file again: refused at its first operation, nothing of it written.
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        frame()->LoadClick({files.last()});
        QCOMPARE(script.texts(), QStringList{"При импорте архива операций произошла ошибка. Попытка повторно "
                                             "импортировать операцию."});
    }
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_old_Oper >= 1000"), 1000);
}

// The numbers in removed are rows as they stand at the moment of each removal, so {0, 0} empties a
// list of two. The selection expected afterwards follows the removal: taking row 1 of three leaves
// row 1, now c.aex, taking row 2 of three falls back to row 1, and -1 means nothing is selected.
void tst_OperExpArc::restoreDialogListsTheFilesToRead_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected");
    QTest::newRow("the middle one: the next takes its place")
        << QStringList{"a.aex", "b.aex", "c.aex"} << QList<int>{1} << QStringList{"a.aex", "c.aex"} << 1;
    QTest::newRow("the last one: the one before it")
        << QStringList{"a.aex", "b.aex", "c.aex"} << QList<int>{2} << QStringList{"a.aex", "b.aex"} << 1;
    QTest::newRow("a file chosen twice stands twice")
        << QStringList{"a.aex", "a.aex", "b.aex"} << QList<int>{0} << QStringList{"a.aex", "b.aex"} << 0;
    QTest::newRow("every one, one by one")
        << QStringList{"a.aex", "b.aex"} << QList<int>{0, 0} << QStringList{} << -1;
}

// Catches a removal that takes another entry or leaves nothing selected while entries remain, a file chosen
// twice kept once, "Удалить" on with nothing selected, and a cancelled dialog that imports all the same.
void tst_OperExpArc::restoreDialogListsTheFilesToRead() {
    QFETCH(QStringList, added);
    QFETCH(QList<int>, removed);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    ModalScript dialogs;
    // LoadClick() without files opens the dialog and returns once it is closed, so the checks on
    // it have to run from this callback.
    dialogs.add([&](QDialog& d) {
        auto* imp = qobject_cast<TArcImp*>(&d);
        QVERIFY(imp);
        QCOMPARE(imp->windowTitle(), QStringLiteral("Импорт архива операций"));
        imp->OpenClick(added);
        QCOMPARE(imp->files(), added);
        QVERIFY(!imp->actions().aDelete->isEnabled());
        for (int row : removed) {
            test::child<QListWidget>(imp, "lbFiles")->setCurrentRow(row);
            QVERIFY(imp->actions().aDelete->isEnabled());
            imp->actions().aDelete->trigger();
        }
        QCOMPARE(imp->files(), left);
        QCOMPARE(test::child<QListWidget>(imp, "lbFiles")->currentRow(), selected);
        QCOMPARE(imp->actions().aDelete->isEnabled(), selected >= 0);
        d.reject();
    });
    MessageScript script;
    frame()->LoadClick();
    // If the dialog never opened, the checks in the callback would be skipped unnoticed; pending()
    // rules that out. The empty text list shows that cancelling raised no box.
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(script.texts(), QStringList());
}

// Catches the dialog's files read in another order or not at all, a file listed twice restored twice, and
// an empty list that says nothing.
void tst_OperExpArc::restoreDialogReadsItsFilesInOrder() {
    seed(6);
    const QString good = m_dir.filePath("six.aex");
    archiveAndExport(good, {MessageButton::Ok});
    // Clears the trade archive, so the restore does not meet the operations the file was exported
    // from.
    QVector<Value> clear = {ExchangeSeed::Trade};
    m_dm->rsCA->call("Arc_OperClear", clear);
    {
        ModalScript dialogs;
        // Accepting the untouched dialog imports an empty list: the closing box still appears, and
        // the count below shows that nothing was written.
        dialogs.accept();
        MessageScript script;
        script.answer(MessageButton::Ok);
        frame()->LoadClick();
        QCOMPARE(script.texts(), QStringList{"Импорт завершен"});
    }
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_old_Oper >= 1000"), 0);
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        // The first reading writes the six operations and the second is refused as a repeat. That
        // refusal leaves what the first reading brought, so the count is 6, neither 0 nor 12.
        static_cast<TArcImp&>(d).OpenClick({good, good});
        d.accept();
    });
    MessageScript script;
    script.answer(MessageButton::Ok);
    frame()->LoadClick();
    QCOMPARE(script.texts(), QStringList{"При импорте архива операций произошла ошибка. Попытка повторно "
                                         "импортировать операцию."});
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_old_Oper >= 1000"), 6);
}

// Catches a failed restore shown in the window's words but kept out of "Error.log", and a lost server told
// in words of its own instead of as the server's refusal.
void tst_OperExpArc::restoreFailuresAreLoggedInTheWindowsWords() {
    test::LoggedErrors errors;
    QVERIFY(errors.installed());
    seed(6);
    const QString file = m_dir.filePath("six.aex");
    archiveAndExport(file, {MessageButton::Ok});
    QVector<Value> clear = {ExchangeSeed::Trade};
    m_dm->rsCA->call("Arc_OperClear", clear);
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        frame()->LoadClick({file});
        QCOMPARE(script.texts(), QStringList{"Импорт завершен"});
    }
    MessageScript script;
    script.answer(MessageButton::Ok).answer(MessageButton::Ok);
    frame()->LoadClick({file});
    // The load before this fails because the server refuses a repeat; with the server stopped, the
    // same call fails on the connection instead.
    m_server->stopListening();
    frame()->LoadClick({file});
    QCOMPARE(script.log().size(), 2);
    for (const MessageRecord& box : script.log()) {
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.caption, QStringLiteral("Импорт архива операций"));
    }
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_server->port());
    // The box puts an introduction before the cause and a full stop after it. The log keeps the
    // bare cause, preceded by the exception class and a name.
    QCOMPARE(script.texts(), QStringList({"При импорте архива операций произошла ошибка. Попытка повторно "
                                          "импортировать операцию.",
                                          "При импорте архива операций произошла ошибка. Ошибка связи с "
                                          "сервером\r\n" +
                                              DialogService::withFullStop(lost)}));
    QCOMPARE(errors.entries(),
             QStringList({"Exception - Иванов Иван Иванович - Попытка повторно импортировать операцию",
                          "ESocketError - Иванов Иван Иванович - " + lost}));
}

// Catches the deletion and the spreadsheet export offered over an empty list, and archiving or writing
// files offered without a business.
void tst_OperExpArc::runListActionsFollowTheListAndTheBusiness() {
    seed(3);
    TfArc_Oper* f = frame();
    const TfArc_Oper::Actions& a = f->actions();
    QVERIFY(a.aAdd->isEnabled() && a.aSave->isEnabled() && a.aLoad->isEnabled());
    // Three operations are seeded but no run exists yet: the list of runs, not the operations,
    // decides on these two actions.
    QVERIFY(!a.aDel->isEnabled());
    QVERIFY(!a.aExcel->isEnabled());
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        f->AddClick(QDate(2024, 1, 1));
    }
    QCOMPARE(f->model().cdsList.recordCount(), 1);
    QVERIFY(a.aDel->isEnabled());
    QVERIFY(a.aExcel->isEnabled());
    // With -1 no business is chosen. The four actions that work on a business go off, while
    // restoring stays possible.
    f->SetBusiness(-1);
    QVERIFY(!a.aAdd->isEnabled() && !a.aSave->isEnabled());
    QVERIFY(!a.aDel->isEnabled() && !a.aExcel->isEnabled());
    QVERIFY(a.aLoad->isEnabled());
}

// The numbers go before the extension. A name ending in .aex loses it first, so a.aex with 401 and
// 401 becomes "a 401_401.aex". Another extension stays in the stem and is repeated at the end, so
// x.bak gives "x.bak 1_400.bak", and a name without one gets none.
void tst_OperExpArc::partFileNamesEndAtTheirLastNumber_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QString>("name");
    QTest::newRow("archive extension") << "/d/ArcExport 2024_05_01 10_30.aex" << qint64(1) << qint64(400)
                                       << "/d/ArcExport 2024_05_01 10_30 1_400.aex";
    QTest::newRow("one operation left") << "/d/a.aex" << qint64(401) << qint64(401) << "/d/a 401_401.aex";
    QTest::newRow("another extension") << "/d/x.bak" << qint64(1) << qint64(400) << "/d/x.bak 1_400.bak";
    QTest::newRow("no extension") << "/d/x" << qint64(5) << qint64(404) << "/d/x 5_404";
}

void tst_OperExpArc::partFileNamesEndAtTheirLastNumber() {
    QFETCH(QString, chosen);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(QString, name);
    QCOMPARE(ArcOperModel::partFileName(chosen, first, last), name);
}

// The fault column is the key by which the test picks the damage, so both places must use the same
// words. Messages built on bad concern the file's form and quote its name; the last two start with
// head alone, because there the file reads well and an operation in it is refused. Closing full
// stops are left out here and added in the comparison.
void tst_OperExpArc::badArchiveFilesAreRefusedAndWriteNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("При импорте архива операций произошла ошибка. ");
    const QString bad = head + QStringLiteral("Файл «bad.aex» не является файлом архива операций: ");
    QTest::newRow("flipped byte") << "flip" << bad + "Файл данных поврежден: контрольная сумма не сходится";
    QTest::newRow("truncated") << "cut" << bad + "Файл данных обрывается: он записан не полностью";
    QTest::newRow("id as text") << "idText" << bad + "поле id_Oper имеет тип «текст»";
    QTest::newRow("no date") << "noDate" << bad + "нет поля DateCreate";
    QTest::newRow("rows apart") << "apart" << bad + "строки операции 1002 разнесены по файлу";
    QTest::newRow("row without id") << "noId" << bad + "в строке 2 нет кода операции";
    QTest::newRow("account of another business")
        << "foreignAccount" << head + "Счет с кодом %1 принадлежит другому бизнесу";
    QTest::newRow("restored before") << "twice" << head + "Попытка повторно импортировать операцию";
}

// Catches a damaged or crafted archive file that reaches the server, and a restore that stops halfway
// yet keeps what it sent before.
void tst_OperExpArc::badArchiveFilesAreRefusedAndWriteNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    seed(12);
    // This account belongs to business 2, while the file is restored into the trade business. Its
    // id is known only after the insert, hence the placeholder in the expected message.
    m_server->execute(
        "INSERT INTO Acc_Acc (id_business, Name, NameKey) VALUES (2, 'Счет цеха', 'СЧЕТ ЦЕХА')");
    const qint64 foreign = count("SELECT MAX(id_Acc) FROM Acc_Acc WHERE id_business = 2");
    QVERIFY(foreign > 0);
    if (message.contains(QLatin1String("%1")))
        message = message.arg(foreign);
    const QString good = m_dir.filePath("good.aex");
    archiveAndExport(good, {MessageButton::Ok});
    QVector<Value> clear = {ExchangeSeed::Trade};
    m_dm->rsCA->call("Arc_OperClear", clear);
    if (fault == u"twice") {
        MessageScript script;
        script.answer(MessageButton::Ok);
        frame()->LoadClick({good});
    }
    // Counted after the first restore of the "twice" row, so the final comparison measures the
    // last LoadClick alone.
    const qint64 before = count("SELECT COUNT(*) FROM op_Oper2");
    QByteArray bytes = bytesOf(good);
    if (fault == u"flip") {
        // XOR with a non-zero mask changes the byte whatever its value was.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    } else if (fault == u"cut") {
        bytes.truncate(bytes.size() / 2);
    } else if (fault != u"twice") {
        // The remaining faults rebuild the data set and save it anew, so the file is whole as a
        // data file and the refusal has to come from its contents.
        ClientDataSet file;
        ExchangeFile::loadArchive(file, good);
        DataPacket packet = file.data();
        ClientDataSet crafted;
        for (FieldDef f : packet.fields) {
            if (fault == u"noDate" && f.name == u"DateCreate")
                continue;
            if (fault == u"idText" && f.name == u"id_Oper")
                f.type = FieldType::String;
            crafted.addField(f.name, f.type, f.size);
        }
        crafted.setData(packet);
        // Rows count from zero, so this is the second row, which the message calls row 2. Writing
        // 1002 there parts that row from the others of operation 1002 further down; clearing the
        // id leaves a row that belongs to no operation.
        crafted.setCurrentRow(1);
        crafted.edit();
        if (fault == u"apart") // a row of the third operation between the first two
            crafted.fieldByName("id_Oper")->setValue(1002);
        if (fault == u"noId")
            crafted.fieldByName("id_Oper")->setValue(Value());
        crafted.post();
        // Operations 1000 and 1001 stand ahead of 1002 in the file, so the final count also shows
        // that nothing of them is kept once 1002 is refused.
        if (fault == u"foreignAccount") {
            // The receipt into cash names the production business's account.
            for (int r = 0; r < crafted.recordCount(); ++r) {
                crafted.setCurrentRow(r);
                if (crafted.fieldByName("id_Oper")->value().toInt() == 1002) {
                    crafted.edit();
                    crafted.fieldByName("id_Acc")->setValue(foreign);
                    crafted.post();
                }
            }
        }
        bytes = crafted.saveToBytes();
    }
    const QString path = fault == u"twice" ? good : m_dir.filePath("bad.aex");
    if (fault != u"twice") {
        // The block must end before LoadClick: the destructor of f flushes and closes the file
        // that is then read. Truncate clears the bad.aex left by an earlier row.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    MessageScript script;
    script.answer(MessageButton::Ok);
    frame()->LoadClick({path});
    QCOMPARE(script.texts(), QStringList{DialogService::withFullStop(message)});
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before);
}

// Catches a restore that takes the business, the creator or the visa from the file: a user without the
// visa right gets no visa, and the operation lands in the business he restores into, as his.
void tst_OperExpArc::fileDecidesNeitherBusinessNorCreatorNorVisa() {
    seed(4);
    // The keeper may archive and handle finance in business 1 but holds no visa right, so the visa
    // carried by the record must be dropped.
    const qint64 keeper =
        m_server->addUser(QStringLiteral("keeper"), QStringLiteral("Архив"), QStringLiteral("Хранитель"),
                          {{1, {func::WaresArchiving, func::FinanceOps}}});
    auto c = std::make_unique<SocketConnection>(QStringLiteral("svc_Dict.Dic"));
    m_server->configure(*c);
    c->open();
    QCOMPARE(c->call("DoLogin", {"keeper", "keeper"}).toInt(), 1);

    // Operation 1002 (a receipt into cash, visaed) as a file would carry it, claiming another business and
    // creator.
    V_Arc_OP_Oper rec;
    // This is the id the operation had when exported. The server keeps it as id_old_Oper and
    // returns the id of the new row from Arc_OP_OperAdd.
    rec.set("id_Oper", Value(5555));
    rec.set("OperVid", Value(2));
    rec.set("id_business", Value(2));
    rec.set("id_UserCreator", Value(1));
    rec.set("DateCreate", Value(DateTime::fromDate(2023, 1, 1, 2)));
    rec.set("OperTypeIn", Value(true));
    rec.set("Id_CurrencyOper", Value(1));
    rec.set("PriceOper", Value(100.0));
    rec.set("RateOper", Value(1.0));
    rec.set("RateMain", Value(1.0));
    rec.set("id_Acc", Value(ExchangeSeed::Cash));
    rec.set("id_UserChecker", Value(1));
    rec.set("CheckDate", Value(DateTime::fromDate(2023, 1, 2)));
    Value packed;
    PackArcOper(rec, packed);
    // The packed record is the first argument and the business to restore into is the last; the
    // latter must win over the id_business inside the record.
    QVector<Value> a = {packed, Value(), Value(), Value(), Value(), Value(ExchangeSeed::Trade)};
    const qint64 id = c->call("Arc_OP_OperAdd", a).toInt();
    QVERIFY(id > 0);
    const QVector<Value> row = {
        count("SELECT id_business FROM op_Oper2 WHERE id_Oper = ?", {id}),
        count("SELECT id_UserCreator FROM op_Oper2 WHERE id_Oper = ?", {id}),
        count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ? AND CheckDate IS NULL AND "
              "id_UserChecker IS NULL",
              {id})};
    QCOMPARE(row, (QVector<Value>{ExchangeSeed::Trade, keeper, 1}));
    a = {packed, Value(), Value(), Value(), Value(), Value(ExchangeSeed::Trade)};
    QCOMPARE(c->call("Arc_OP_OperAdd", a).toInt(), -13);
    // Into a business where he holds no archiving right: refused, nothing written.
    a = {packed, Value(), Value(), Value(), Value(), Value(ExchangeSeed::Production)};
    // Operation 5555 has been restored before, yet the answer is -1 and not -13: the missing right
    // is what gets reported.
    QCOMPARE(c->call("Arc_OP_OperAdd", a).toInt(), -1);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_old_Oper = 5555"), 1);

    // The administrator holds the visa right: the visa stays, as his.
    rec.set("id_Oper", Value(5556));
    PackArcOper(rec, packed);
    QVector<Value> b = {packed, Value(), Value(), Value(), Value(), Value(ExchangeSeed::Trade)};
    const qint64 visaed = m_dm->rsCA->call("Arc_OP_OperAdd", b).toInt();
    QVERIFY(visaed > 0);
    QCOMPARE(count("SELECT id_UserChecker FROM op_Oper2 WHERE id_Oper = ? AND CheckDate = ?",
                   {visaed, DateTime::fromDate(2023, 1, 2).ms}),
             1);
}

RAVEL_TEST_RUN(tst_OperExpArc, ravel::GuardedApplication)

} // namespace tst_operexparc

#include "tst_operexparc.moc"
