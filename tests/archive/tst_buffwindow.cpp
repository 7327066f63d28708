/*
 * Fills operation buffers from the archive frame, saves them to files and loads files back through
 * the buffer window, comparing the window's rows with what the server stores. Two kinds of buffer
 * are covered: the temporary one, held in a dataset of the data module, and those stored on the
 * server and picked in the chooser. Each case starts with its own settings folder, server and
 * administrator login; choosers and message boxes are scripted before the call that opens them.
 * operationsOf reduces dataset rows to operations, as a sale may take two rows.
 */
#include "archive/TOperBuff.h"
#include "archive/frame/TfArc.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "operations/TBuffSelector.h"
#include "operations/TfBuffSelector.h"
#include "operations/model/BuffListModel.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_buffwindow {

using namespace ravel;

// Buffers filled from the archive of the trade business (demo operations 1 to 9, the administrator's buffer 1
// holding the sale 5 and the transfer 8), written to buffer files and read back through the buffer window.

// The operations of a dataset's rows, each once, in row order.
QVector<qint64> operationsOf(const ClientDataSet& ds) {
    QVector<qint64> ids;
    // A dataset that is not open counts as an empty buffer.
    if (!ds.active())
        return ids;
    for (int row = 0; row < ds.visibleRowCount(); ++row) {
        const qint64 id = ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt();
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// An unreadable file gives a marker text, so it cannot pass for an empty file.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is closed, and so written out, when f goes out of scope; a caller can load it right
// after the call.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

class tst_BuffWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void bufferFilledFromArchiveSavedAndReadBack_data();
    void bufferFilledFromArchiveSavedAndReadBack();
    void loadingAgainAppendsOrEmptiesFirst_data();
    void loadingAgainAppendsOrEmptiesFirst();
    void craftedFilesAreRefusedAndChangeNothing_data();
    void craftedFilesAreRefusedAndChangeNothing();
    void chooserYieldsTheTemporaryBufferAndAsksBeforeDeleting();
    void buffersOfAnotherUserCannotBeFilled();

private:
    TfArc* openArchive();
    /// Selects the rows of the operations in the frame's grid.
    void selectOperations(TfArc* frame, const QVector<qint64>& opers);
    TOperBuff* openBufferWindow();
    qint64 newServerBuffer(const QString& name);
    QVector<qint64> serverItems(qint64 buff);

    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    QWidget* m_host = nullptr;
    // Unlike the members above it, this folder lasts for all cases, so files stay between them;
    // writeFile truncates what it finds.
    QTemporaryDir m_dir;
};

void tst_BuffWindow::init() {
    // Layouts and choices stored by one case never reach the next.
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    // Options() is state shared beyond this class, so it is set back to defaults to keep one case
    // from altering the next.
    Options() = OptionFlags{};
    m_host = new QWidget;
}

void tst_BuffWindow::cleanup() {
    // The buffer window and the host's archive frame show datasets of the data module, so both go
    // before it, and the server goes last. A case that did not open the window leaves instance()
    // null.
    if (TOperBuff* w = TOperBuff::instance())
        delete w;
    delete m_host;
    m_dm.reset();
    m_server.reset();
}

// Call it once per case: a widget takes only one layout, and m_host gets it here. The host owns
// the frame, so cleanup frees it with the host.
TfArc* tst_BuffWindow::openArchive() {
    auto* frame = new TfArc(m_host);
    auto* layout = new QVBoxLayout(m_host);
    layout->addWidget(frame);
    m_host->resize(1200, 600);
    m_host->show();
    frame->SetParams(test::yearOfTrade());
    frame->Refresh(-1, false);
    return frame;
}

void tst_BuffWindow::selectOperations(TfArc* frame, const QVector<qint64>& opers) {
    // Row numbers depend on the order of the loaded archive, so the operations are looked up in
    // the dataset first. The selection is read back, as the buffer actions take whatever is
    // selected.
    const QVector<int> rows = test::rowsOfOperations(*frame->model().dataSet(), opers);
    test::child<DataGrid>(frame, "RxDBGrid1")->selectRows(rows);
    QCOMPARE(test::child<DataGrid>(frame, "RxDBGrid1")->selectedRows(), rows);
}

TOperBuff* tst_BuffWindow::openBufferWindow() {
    ShowOperBuff(nullptr);
    return TOperBuff::instance();
}

qint64 tst_BuffWindow::newServerBuffer(const QString& name) {
    return m_dm->rsCA->call(names::method::OP_BuffAdd, {name}).toInt();
}

// Reads the buffer from the server through a dataset of its own, so the answer does not depend on
// what the window or the data module has loaded.
QVector<qint64> tst_BuffWindow::serverItems(qint64 buff) {
    ClientDataSet ds;
    ds.setProvider(m_dm->rsCA, names::provider::dsOPBuff);
    ds.setParam("@id_Buff", Value(buff));
    ds.open();
    return operationsOf(ds);
}

void tst_BuffWindow::bufferFilledFromArchiveSavedAndReadBack_data() {
    QTest::addColumn<bool>("toServer");
    QTest::newRow("the temporary buffer") << false;
    QTest::newRow("a server buffer chosen in the chooser") << true;
}

// A fault here: rows lost or doubled between the archive, the buffer, the file and the buffer it is read
// into; the file not in its fixed form; the file's text reaching the server instead of its numbers.
void tst_BuffWindow::bufferFilledFromArchiveSavedAndReadBack() {
    QFETCH(bool, toServer);
    TfArc* frame = openArchive();
    // Operation 5 is the sale with two lines, so three operations need not mean three rows; the
    // datasets are compared through operationsOf.
    const QVector<qint64> chosen{3, 5, 8};
    selectOperations(frame, chosen);
    qint64 buff = names::id::LocalBuffer;
    if (toServer) {
        buff = newServerBuffer("Отобранные");
        QVERIFY(buff > 0);
        ModalScript dialogs;
        dialogs.add([buff](QDialog& d) {
            auto& chooser = dynamic_cast<TBuffSelector&>(d);
            // The chooser returns the row its list stands on, so locate has to succeed before OK
            // is pressed.
            QVERIFY(chooser.buffers().cdsBuffList.locate("id_Buff", Value(buff)));
            test::child<QPushButton>(chooser, "btnOk")->click();
        });
        frame->actions().aBuffAdd->trigger();
        QCOMPARE(dialogs.pending(), 0);
        QCOMPARE(serverItems(buff), chosen);
    } else {
        frame->actions().aLCBuffAdd->trigger();
        QCOMPARE(operationsOf(m_dm->cdsLCBuff), chosen);
    }

    TOperBuff* window = openBufferWindow();
    QVERIFY(window);
    if (toServer) {
        ModalScript dialogs;
        dialogs.add([buff](QDialog& d) {
            auto& chooser = dynamic_cast<TBuffSelector&>(d);
            QVERIFY(chooser.buffers().cdsBuffList.locate("id_Buff", Value(buff)));
            test::child<QPushButton>(chooser, "btnOk")->click();
        });
        window->ChooseClick();
        QCOMPARE(test::child<QLineEdit>(window, "edBuffName")->text(), QString("Отобранные"));
    } else {
        QCOMPARE(test::child<QLineEdit>(window, "edBuffName")->text(), QString("Временный буфер"));
    }
    QCOMPARE(operationsOf(*test::child<TfArc>(window, "fArc1")->model().dataSet()), chosen);
    QVERIFY(window->actions().aSave->isEnabled());

    const QString path = m_dir.filePath("chosen.bds");
    window->SaveClick(path);
    // The file is plain text with a comma before every number, the first included, and no line
    // end.
    QCOMPARE(fileText(path), QByteArray(",3,5,8"));

    // Read back into an empty buffer of the other kind and into an empty one of the same kind.
    const qint64 fresh = newServerBuffer("Из файла");
    {
        ModalScript dialogs;
        dialogs.add([fresh](QDialog& d) {
            auto& chooser = dynamic_cast<TBuffSelector&>(d);
            QVERIFY(chooser.buffers().cdsBuffList.locate("id_Buff", Value(fresh)));
            test::child<QPushButton>(chooser, "btnOk")->click();
        });
        window->ChooseClick();
    }
    QVERIFY(!window->actions().aSave->isEnabled());
    // No message script stands here: an empty buffer is filled without the question that
    // loadingAgainAppendsOrEmptiesFirst checks.
    window->LoadClick(path);
    QCOMPARE(serverItems(fresh), chosen);
    QCOMPARE(operationsOf(*test::child<TfArc>(window, "fArc1")->model().dataSet()), chosen);
}

void tst_BuffWindow::loadingAgainAppendsOrEmptiesFirst_data() {
    QTest::addColumn<bool>("toServer");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QVector<qint64>>("expected");
    // The number in the question counts rows: the temporary buffer shows 5 and 8 as one row each,
    // 2 in all; the server buffer shows two lines of sale 5 and one row of transfer 8, 3 in all.
    QTest::addColumn<int>("rows");
    const QVector<qint64> replaced{3, 4, 5};
    // 5 is in the buffer already, so from 3, 4, 5 only 3 and 4 are added, behind the rows there
    // were.
    QTest::newRow("temporary, No appends")
        << false << int(MessageButton::No) << QVector<qint64>{5, 8, 3, 4} << 2;
    QTest::newRow("temporary, Yes empties first") << false << int(MessageButton::Yes) << replaced << 2;
    QTest::newRow("temporary, Cancel changes nothing")
        << false << int(MessageButton::Cancel) << QVector<qint64>{5, 8} << 2;
    // A server buffer shows its rows by date.
    QTest::newRow("server, No appends") << true << int(MessageButton::No) << QVector<qint64>{3, 4, 5, 8} << 3;
    QTest::newRow("server, Yes empties first") << true << int(MessageButton::Yes) << replaced << 3;
    QTest::newRow("server, Cancel changes nothing")
        << true << int(MessageButton::Cancel) << QVector<qint64>{5, 8} << 3;
}

// The buffer already holds 5 and 8; the file names 3, 4 and 5 (5 again: never a second time).
void tst_BuffWindow::loadingAgainAppendsOrEmptiesFirst() {
    QFETCH(bool, toServer);
    QFETCH(int, answer);
    QFETCH(QVector<qint64>, expected);
    QFETCH(int, rows);
    const QString path = m_dir.filePath("three.bds");
    writeFile(path, ",3,4,5");
    TOperBuff* window = openBufferWindow();
    if (toServer) {
        // The buffer is set through the model, without the chooser, so the frame has to be handed
        // the new dataset here.
        window->model().ChooseBuffer(1, "Проверить");
        test::child<TfArc>(window, "fArc1")->SetDataSet(window->model().dataSet());
    } else {
        TfArc* frame = openArchive();
        selectOperations(frame, {5, 8});
        frame->actions().aLCBuffAdd->trigger();
    }
    QCOMPARE(operationsOf(*window->model().dataSet()), (QVector<qint64>{5, 8}));

    MessageScript boxes;
    boxes.answer(static_cast<MessageButton>(answer));
    window->LoadClick(path);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, QString("Очистить буфер?"));
    // Rows, not operations: the server buffer shows both lines of the sale.
    QCOMPARE(boxes.log()[0].text,
             QString("В буфере находится %1 операций\r\nОчистить буфер перед загрузкой?").arg(rows));
    QCOMPARE(boxes.log()[0].defaultButton, MessageButton::Cancel);
    QCOMPARE(operationsOf(*window->model().dataSet()), expected);
    // The window's rows could be right while nothing was stored, so the server is asked too.
    if (toServer)
        QCOMPARE(serverItems(1), expected);
}

void tst_BuffWindow::craftedFilesAreRefusedAndChangeNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("SQL text") << QByteArray(",5); DELETE FROM op_Oper2; --") << "не номер операции";
    QTest::newRow("SQL after a number") << QByteArray(",5,3 OR 1=1") << "не номер операции";
    // The 3 in front is a valid number the buffer does not hold yet, so loading the file piece by
    // piece would show in the comparison with 5 and 8.
    QTest::newRow("a number beyond any id") << QByteArray(",3,99999999999999999999999") << "вне допустимого";
    // 2147483648 is 2^31, one more than the largest signed 32-bit number.
    QTest::newRow("just past the id range") << QByteArray(",2147483648") << "вне допустимого";
    QTest::newRow("empty") << QByteArray() << "нет номеров операций";
    QTest::newRow("commas only") << QByteArray(",,, ,") << "нет номеров операций";
    // The length 6 is given because the content starts with a zero byte, where a C string would
    // end.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe,3", 6) << "двоичные данные";
    QTest::newRow("a decimal") << QByteArray(",3.5") << "не номер операции";
    // 10001 numbers, one above the limit, though all name operation 1: the limit counts the
    // numbers in the file, not different operations.
    QTest::newRow("too many ids") << QByteArray(",1").repeated(10001) << "больше 10000";
}

// A fault here: any part of a bad file loaded, the buffer emptied for a file that is then refused, or a
// refusal without the reason.
void tst_BuffWindow::craftedFilesAreRefusedAndChangeNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath("crafted.bds");
    writeFile(path, content);
    const qint64 operations = m_server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt();
    TOperBuff* window = openBufferWindow();
    window->model().ChooseBuffer(1, "Проверить");
    test::child<TfArc>(window, "fArc1")->SetDataSet(window->model().dataSet());

    MessageScript boxes;
    // The only answer queued is for the refusal. The buffer holds operations, so a question about
    // emptying it would show up as a second box in the log.
    boxes.answer(MessageButton::Ok);
    window->LoadClick(path);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].kind, MessageKind::Error);
    QVERIFY2(boxes.log()[0].text.contains("не является файлом буфера операций"),
             qPrintable(boxes.log()[0].text));
    QVERIFY2(boxes.log()[0].text.contains(reason), qPrintable(boxes.log()[0].text));
    QCOMPARE(serverItems(1), (QVector<qint64>{5, 8}));
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(), operations);
}

// A fault here: the temporary row not answering -13, a server buffer deleted without a word, or kept after
// Yes.
void tst_BuffWindow::chooserYieldsTheTemporaryBufferAndAsksBeforeDeleting() {
    {
        ModalScript dialogs;
        dialogs.add([](QDialog& d) {
            auto& chooser = dynamic_cast<TBuffSelector&>(d);
            QCOMPARE(chooser.windowTitle(), QString("Выбор буфера"));
            // The list holds the temporary buffer, in its first row, and 'Проверить'; the
            // temporary one cannot be deleted.
            QCOMPARE(chooser.buffers().cdsBuffList.recordCount(), 2);
            chooser.buffers().cdsBuffList.first();
            QVERIFY(!test::child<TfBuffSelector>(chooser, "fBuffSelector1")->actions().aDel->isEnabled());
            test::child<QPushButton>(chooser, "btnOk")->click();
        });
        // Starting from 1, the id of a real buffer, shows that LocalBuffer came from the choice.
        qint64 id = 1;
        QString name;
        QVERIFY(SelectBuff(id, name));
        QCOMPARE(id, qint64(names::id::LocalBuffer));
        QCOMPARE(name, QString("Временный буфер"));
    }
    // The frame lives on the stack and is destroyed at the end of the case, which also takes it
    // off m_host before cleanup deletes the host.
    TfBuffSelector frame(m_host);
    frame.Refresh(1);
    QCOMPARE(frame.model().currentId(), qint64(1));
    QVERIFY(frame.actions().aDel->isEnabled());
    {
        MessageScript boxes;
        boxes.answer(MessageButton::No);
        frame.actions().aDel->trigger();
        QCOMPARE(boxes.log().size(), 1);
        QVERIFY(boxes.log()[0].text.contains("Проверить"));
        QCOMPARE(boxes.log()[0].defaultButton, MessageButton::No);
    }
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM OP_Buff WHERE id_Buff = 1").toInt(), qint64(1));
    QCOMPARE(frame.model().cdsBuffList.recordCount(), 2);
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Yes);
        frame.actions().aDel->trigger();
    }
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM OP_Buff WHERE id_Buff = 1").toInt(), qint64(0));
    // Deleting a buffer has to take its items with it, so no rows stay behind for an id that is
    // gone.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1").toInt(), qint64(0));
    QCOMPARE(frame.model().cdsBuffList.recordCount(), 1);
}

// A fault here: a buffer of another user written through a file loaded into it.
void tst_BuffWindow::buffersOfAnotherUserCannotBeFilled() {
    // The new login replaces the administrator's, while the server with buffer 1 and its two items
    // stays.
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
    const QString path = m_dir.filePath("one.bds");
    writeFile(path, ",3");
    TOperBuff* window = openBufferWindow();
    // The id of the administrator's buffer is put straight into the model, past the chooser. For
    // this user the dataset opens empty and without complaint, so it is the load itself that has
    // to throw.
    window->model().FBuff = 1;
    m_dm->cdsOPBuff.setProvider(m_dm->rsCA, names::provider::dsOPBuff);
    m_dm->cdsOPBuff.setParam("@id_Buff", Value(1));
    m_dm->cdsOPBuff.open();
    QVERIFY(m_dm->cdsOPBuff.isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::exception, window->model().Load({3}));
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1").toInt(), qint64(2));
}

RAVEL_TEST_MAIN(tst_BuffWindow)

} // namespace tst_buffwindow

#include "tst_buffwindow.moc"
