#include "archive/bank/TBCImp.h"
#include "archive/bank/model/ReportLoader.h"
#include "archive/bank/readers/ReportTable.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"
#include "tests/support/XlsWriter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_bcimp {

using namespace ravel;

// The warehouse program's reports, written here in both spreadsheet formats, parsed and loaded through the
// window into the trade business (user/user) of a fresh server with a warehouse "Кухня" besides the demo
// ones. Cells are given by their report letter: the sheet's first column is "B".

using Sheet = QVector<QVector<QVariant>>;
using Cells = QList<QPair<char, QVariant>>;

QVector<QVariant> row(const Cells& cells) {
    QVector<QVariant> r(17);
    for (const auto& [letter, v] : cells)
        r[letter - 'B'] = v;
    return r;
}

Sheet movement(const QVariant& lastAmount = 1) {
    return {
        row({{'D', "Отчет о движении товаров"}}),
        row({{'D', "Периодс 01.03.2025 по 31.03.2025"}}),
        row({{'D', "Колич."}, {'E', "Номер"}, {'M', "Кол-во"}}),
        row({{'D', "Сахар (17)"}}),
        row({{'D', "р/н"},
             {'E', "101"},
             {'F', "05.03.2025"},
             {'J', "Основной склад"},
             {'L', "перемещение"},
             {'M', 2},
             {'P', 100}}),
        row({{'D', "в/п"}, {'E', "102"}, {'F', "05.03.2025"}, {'J', "Основной склад"}, {'M', 0}}),
        row({{'D', "с/в"}, {'E', "103"}, {'F', "06.03.2025"}, {'J', "Кухня"}, {'M', -1.5}, {'P', -30}}),
        row({{'D', "п/н"},
             {'E', "105"},
             {'F', "06.03.2025"},
             {'J', "реализация"},
             {'L', "ООО «Ромашка»"},
             {'M', 4},
             {'P', 40}}),
        row({{'D', "Дата печати 01.04.2025"}}),
        row({{'D', "Мёд (99)"}}),
        row({{'D', "к"}, {'E', "104"}, {'F', "07.03.2025"}, {'J', "Кухня"}, {'M', lastAmount}, {'P', 10}}),
        row({{'D', "Итого:"}, {'M', 6.5}})};
}

Sheet revision() {
    return {row({{'B', "Ревизия"}}),
            row({{'B', "На дату:"}, {'E', "01.02.2025"}}),
            row({{'B', "Код"}, {'C', "Товар"}, {'H', "Кол-во"}}),
            row({{'B', "Склад: Кухня"}}),
            row({{'B', "17"}, {'C', "Сахар"}, {'F', "кг"}, {'H', 5}, {'J', 250}}),
            row({{'B', "18"}, {'C', "Мука пшеничная"}, {'F', "кг"}, {'H', 0}, {'J', 0}}),
            row({{'B', "Итого по группе"}, {'H', 5}}),
            row({{'B', "Склад: Основной склад"}}),
            row({{'B', "19"}, {'C', "Сок яблочный"}, {'F', "шт"}, {'H', 3}, {'J', 30}}),
            row({{'B', "Итого"}, {'H', 8}})};
}

Sheet sales() {
    return {row({{'B', "Марочный отчет"}}),
            row({{'B', "Периодс 01.03.2025 по 31.03.2025"}}),
            row({{'B', "Наименование"}, {'D', "Кол-во"}}),
            row({{'B', "Склад: кухня"}}),
            row({{'B', "17"}, {'C', "Сахар"}, {'D', "-"}, {'I', 3}, {'K', 150}, {'Q', 120}}),
            row({{'B', "18"}, {'C', "Сок яблочный"}, {'D', "-"}, {'I', -1}, {'K', -50}, {'Q', -40}}),
            row({{'B', "Склад: Бар"}}),
            row({{'B', "19"}, {'C', "Сахар"}, {'D', "-"}, {'I', 2}, {'K', 20}, {'Q', 10}}),
            row({{'B', "Итого"}, {'I', 4}})};
}

bool writeXlsx(const QString& path, const Sheet& sheet) {
    WorkbookWriter w;
    for (int r = 0; r < sheet.size(); ++r)
        for (int c = 0; c < sheet[r].size(); ++c) {
            const QVariant& v = sheet[r][c];
            if (v.isValid())
                w.setValue(r + 1, c + 1,
                           v.typeId() == QMetaType::QString ? Value(v.toString()) : Value(v.toDouble()));
        }
    w.save(path);
    return true;
}

// The file line and buttons of the window's box for a kind of report.
struct Box {
    QLineEdit* file;
    QPushButton* parse;
    QPushButton* load;
};

Box boxOf(TBCImp* w, int kind) {
    const auto name = [kind](const char* part) { return QByteArray(part).append(QByteArray::number(kind)); };
    return {test::child<QLineEdit>(w, name("file").constData()),
            test::child<QPushButton>(w, name("parse").constData()),
            test::child<QPushButton>(w, name("load").constData())};
}

class tst_BCImp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nameAndCodeOfGroupRows_data();
    void nameAndCodeOfGroupRows();
    void readingStopsAfterEmptyBlocks();
    void cleaningKeepsHeaderColumns();
    void loadsEachReport_data();
    void loadsEachReport();
    void unreadableCellLeavesNothing();
    void loadStoppedAfterItsFirstBatchLeavesNothing();
    void noBusinessSendsNothing();
    void filesAreKeptForTheNextWindow();

private:
    QString write(const QString& name, const Sheet& sheet) {
        const QString path = m_dir.filePath(name);
        const bool ok = name.endsWith(u".xls") ? test::XlsWriter::write(path, sheet) : writeXlsx(path, sheet);
        if (!ok)
            qFatal("cannot write the fixture");
        return path;
    }
    TBCImp* open();
    qint64 count(const QString& sql) const { return m_server->scalar(sql).toInt(); }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_BCImp::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_server->execute(QStringLiteral("INSERT INTO WH_WareHouse (id_business, Name, NameKey) "
                                     "VALUES (?, 'Кухня', fold('Кухня'))"),
                      {server::DemoSeed::TradeBusinessId});
    // Ten of sugar in the kitchen from the first of March.
    m_server->execute(QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, "
                                     "id_Warehouse) VALUES (?, 1, 1, ?, (SELECT MAX(id_Warehouse) FROM "
                                     "WH_WareHouse))"),
                      {server::DemoSeed::TradeBusinessId, DateTime::fromDate(2025, 3, 1).ms});
    m_server->execute(
        QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS) "
                       "VALUES ((SELECT MAX(id_Oper) FROM op_Oper2), 1, 10, 10)"));
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
}

void tst_BCImp::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TBCImp*>(w))
            delete w;
    m_dm.reset();
    m_server.reset();
}

TBCImp* tst_BCImp::open() {
    TBCImp* w = ShowBCImp();
    test::child<TfBsnSelector>(w, "fBsnSelector")->SetID_Bsn(server::DemoSeed::TradeBusinessId);
    return w;
}

void tst_BCImp::nameAndCodeOfGroupRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("name and code") << "Сахар (17)"
                                   << "Сахар"
                                   << "17";
    QTest::newRow("two parts: the first is the name's") << "Сок (1 л) (42)"
                                                        << "Сок (1 л)"
                                                        << "42";
    QTest::newRow("no part keeps the previous group") << "Отчет"
                                                      << "Прежний"
                                                      << "7";
    QTest::newRow("line break in the name") << "Сок\nяблочный (5)"
                                            << "Сок яблочный"
                                            << "5";
}

void tst_BCImp::nameAndCodeOfGroupRows() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QString n = QStringLiteral("Прежний"), c = QStringLiteral("7");
    ReportLoader::splitNameAndCode(text, n, c);
    QCOMPARE(n, name);
    QCOMPARE(c, code);
}

// A print area ends where more than a hundred empty rows follow a block; what lies beyond is not the
// report's. Data up to row 150 is read, a stray cell at row 420 is not.
void tst_BCImp::readingStopsAfterEmptyBlocks() {
    QVector<Row> rows(420, Row(3));
    for (int r = 0; r < 150; ++r)
        rows[r][0] = Value(QStringLiteral("x%1").arg(r + 1));
    rows[419][0] = Value(QStringLiteral("далеко"));
    ReportTable t;
    t.setSheetRows(rows);
    QCOMPARE(t.rowCount(), 300);
    QCOMPARE(t.cell(149, "col_b"), QStringLiteral("x150"));
    QCOMPARE(t.cell(0, "Col_A"), QString());
    QCOMPARE(t.recNo(299), 300);
}

// Columns are dropped before the header rows go, so a column only a header row uses survives; "Col_A" never
// holds anything and goes.
void tst_BCImp::cleaningKeepsHeaderColumns() {
    ReportTable t;
    QVector<Row> rows;
    for (const QVector<QVariant>& r : revision()) {
        Row out(r.size());
        for (int c = 0; c < r.size(); ++c)
            if (r[c].isValid())
                out[c] =
                    r[c].typeId() == QMetaType::QString ? Value(r[c].toString()) : Value(r[c].toDouble());
        rows.append(out);
    }
    t.setSheetRows(rows);
    t.dropEmptyRowsAndColumns("Col_B", "Col_C");
    t.dropReportRows({"Товар", "Код", "Итого по группе", "Итого"});
    QCOMPARE(t.fieldNames(), (QStringList{"Col_B", "Col_C", "Col_E", "Col_F", "Col_H", "Col_J"}));
    QCOMPARE(t.rowCount(), 7);
    QCOMPARE(t.recNo(1), 2);
    QCOMPARE(t.cell(2, "Col_B"), QStringLiteral("Склад: Кухня"));
}

void tst_BCImp::loadsEachReport_data() {
    QTest::addColumn<ReportLoader::Kind>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<double>("storedAmount"); // of the rows the server took
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("operations");      // written for the session
    QTest::addColumn<double>("movedQty");     // by them, in and out
    QTest::addColumn<double>("kitchenSugar"); // stock after the load
    QTest::addColumn<double>("mainJuice");
    for (const QString& ext : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        QTest::addRow("movement %s", qPrintable(ext))
            << ReportLoader::Kind::Movement << QString("movement." + ext) << 9
            << "Движение Период с 01.03.2025 по 31.03.2025"
            << "Загружено строк: 2 из 3." << 0.5 << "Товар «Мёд» не найден в справочнике" << 2 << 0.5 << 8.5
            << 30.0;
        QTest::addRow("revision %s", qPrintable(ext))
            << ReportLoader::Kind::Revision << QString("revision." + ext) << 7 << "Ревизия от 31-01-2025"
            << "Загружено строк: 2 из 2." << 8.0 << "" << 2 << -22.0 << 15.0 << 3.0;
        QTest::addRow("sales %s", qPrintable(ext))
            << ReportLoader::Kind::SalesCash << QString("sales." + ext) << 7
            << "Марочный НАЛ Период с 01.03.2025 по 31.03.2025"
            << "Загружено строк: 1 из 2." << 3.0 << "Склад «Бар» не найден в справочнике" << 1 << -3.0 << 7.0
            << 30.0;
    }
}

// Each report parsed and loaded: the rows the server took total what the report says for them, the refused
// row is listed with its reason and shows as the difference in the comparison.
void tst_BCImp::loadsEachReport() {
    QFETCH(ReportLoader::Kind, kind);
    QFETCH(QString, file);
    QFETCH(int, dataRows);
    QFETCH(QString, caption);
    QFETCH(QString, loaded);
    QFETCH(double, storedAmount);
    QFETCH(QString, refusal);
    QFETCH(int, operations);
    QFETCH(double, movedQty);
    QFETCH(double, kitchenSugar);
    QFETCH(double, mainJuice);
    const Sheet sheet = kind == ReportLoader::Kind::Movement   ? movement()
                        : kind == ReportLoader::Kind::Revision ? revision()
                                                               : sales();
    TBCImp* w = open();
    const Box box = boxOf(w, static_cast<int>(kind));
    box.file->setText(write(file, sheet));
    QVERIFY(box.parse->isEnabled());
    QVERIFY(!box.load->isEnabled());
    w->parseClick(kind);
    QCOMPARE(test::child<QTableWidget>(w, "gridData")->rowCount(), dataRows);
    QVERIFY(box.load->isEnabled());

    MessageScript script;
    script.answer(MessageButton::Ok);
    w->loadClick(kind);
    QCOMPARE(script.log().size(), 1);
    QVERIFY2(script.log()[0].text.startsWith(QStringLiteral("Операция завершена. Затрачено времени ")),
             qPrintable(script.log()[0].text));
    QVERIFY2(script.log()[0].text.contains(loaded), qPrintable(script.log()[0].text));
    QVERIFY(!box.load->isEnabled());

    const qint64 session = count(QStringLiteral("SELECT MAX(id_Session) FROM SH_Session"));
    QCOMPARE(
        m_server->scalar(QStringLiteral("SELECT Caption FROM SH_Session WHERE id_Session = ?"), {session})
            .toString(),
        caption);
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT SUM(Amount) FROM SH_Item WHERE id_Session = ? AND eventType = 0"),
                     {session})
            .toDouble(),
        storedAmount);
    QCOMPARE(test::child<QTableWidget>(w, "gridBCRep")->rowCount(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(test::child<QTableWidget>(w, "gridBCRep")->item(0, 0)->text(), refusal);
    QCOMPARE(test::child<QTableWidget>(w, "gridSelRep")->rowCount(), 2);
    if (kind == ReportLoader::Kind::Revision) {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item WHERE id_Session = %1 AND DateOper = %2")
                           .arg(session)
                           .arg(DateTime::fromDate(2025, 1, 31).ms)),
                 2);
        QCOMPARE(
            count(QStringLiteral("SELECT Price_m4 FROM SH_Item WHERE id_Session = %1 AND GoodsText = 'Сахар'")
                      .arg(session)),
            500000);
    }

    // The rows taken became ware operations of the session; what they moved is what the stock shows, and
    // the archive lists each of them.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Session = %1 AND OperVid = 1")
                       .arg(session)),
             operations);
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM SH_Item WHERE id_Session = %1 AND id_Oper IS NOT NULL")
                  .arg(session)),
        operations);
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT TOTAL(p.Qty) FROM v_PostWare p JOIN op_Oper2 o "
                                         "ON o.id_Oper = p.id_Oper WHERE o.id_Session = ?"),
                          {session})
                 .toDouble(),
             movedQty);
    const auto stock = [&](const char* ware, const char* warehouse) {
        return m_server
            ->scalar(QStringLiteral("SELECT TOTAL(p.Qty) FROM v_PostWare p "
                                    "JOIN PL_Goods g ON g.id_Goods = p.id_Goods "
                                    "JOIN WH_WareHouse w ON w.id_Warehouse = p.ObjId "
                                    "WHERE p.ObjKind = 'W' AND g.Name = ? AND w.Name = ?"),
                     {QString::fromUtf8(ware), QString::fromUtf8(warehouse)})
            .toDouble();
    };
    QCOMPARE(stock("Сахар", "Кухня"), kitchenSugar);
    QCOMPARE(stock("Сок яблочный", "Основной склад"), mainJuice);
    ClientDataSet arc;
    arc.setProvider(m_dm->rsCA, names::provider::dsArc2);
    arc.setParam("@id_business", Value(server::DemoSeed::TradeBusinessId));
    arc.setParam("@DateFrom", Value(DateTime::fromDate(2025, 1, 1)));
    arc.setParam("@DateTo", Value(DateTime::fromDate(2025, 12, 31).dayEnd()));
    arc.open();
    QSet<qint64> listed;
    for (arc.first(); !arc.eof(); arc.next())
        listed.insert(arc.fieldByName(QStringLiteral("id_Oper"))->value().toInt());
    const QString ids = QStringLiteral("SELECT id_Oper FROM op_Oper2 WHERE id_Session = %1").arg(session);
    for (qint64 id = count(QStringLiteral("SELECT MIN(id_Oper) FROM (%1)").arg(ids)); id > 0;
         id = count(QStringLiteral("SELECT MIN(id_Oper) FROM (%1) WHERE id_Oper > %2").arg(ids).arg(id)))
        QVERIFY2(listed.contains(id), qPrintable(QString::number(id)));
}

// A quantity that is no number stops the load: the session and the rows sent before it are gone too.
void tst_BCImp::unreadableCellLeavesNothing() {
    TBCImp* w = open();
    const Box box = boxOf(w, 0);
    box.file->setText(write(QStringLiteral("movement.xlsx"), movement(QStringLiteral("много"))));
    w->parseClick(ReportLoader::Kind::Movement);
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->loadClick(ReportLoader::Kind::Movement);
    QCOMPARE(script.texts(), (QStringList{"Строка 11 отчёта, столбец M: «много» не число."}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Session")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Session IS NOT NULL")), 0);
    QVERIFY(box.load->isEnabled());
}

// The rows of the first batch are written on the server when a later cell stops the load: their operations,
// the session and its rows go with the rest.
void tst_BCImp::loadStoppedAfterItsFirstBatchLeavesNothing() {
    Sheet sheet{row({{'D', "Сахар (17)"}})};
    for (int i = 0; i < 520; ++i)
        sheet.append(row({{'D', "р/н"},
                          {'E', QString::number(i + 1)},
                          {'F', "05.03.2025"},
                          {'J', "Основной склад"},
                          {'L', "перемещение"},
                          {'M', 1},
                          {'P', 50}}));
    sheet.append(row({{'D', "р/н"}, {'E', "999"}, {'F', "05.03.2025"}, {'J', "Основной склад"}, {'M', "x"}}));
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    TBCImp* w = open();
    const Box box = boxOf(w, 0);
    box.file->setText(write(QStringLiteral("long.xlsx"), sheet));
    w->parseClick(ReportLoader::Kind::Movement);
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->loadClick(ReportLoader::Kind::Movement);
    QCOMPARE(script.texts(), (QStringList{"Строка 522 отчёта, столбец M: «x» не число."}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Session")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item")), 0);
}

void tst_BCImp::noBusinessSendsNothing() {
    TBCImp* w = open();
    test::child<TfBsnSelector>(w, "fBsnSelector")->SetID_Bsn(-1);
    boxOf(w, 1).file->setText(write(QStringLiteral("revision.xls"), revision()));
    w->parseClick(ReportLoader::Kind::Revision);
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->loadClick(ReportLoader::Kind::Revision);
    QCOMPARE(script.texts(), (QStringList{"Не выбран бизнес."}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Session")), 0);
}

void tst_BCImp::filesAreKeptForTheNextWindow() {
    TBCImp* w = open();
    for (int i = 0; i < 4; ++i)
        boxOf(w, i).file->setText(QStringLiteral("/reports/отчёт%1.xls").arg(i));
    boxOf(w, 2).file->clear();
    w->close();
    TBCImp* again = open();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(boxOf(again, i).file->text(),
                 i == 2 ? QString() : QStringLiteral("/reports/отчёт%1.xls").arg(i));
        QCOMPARE(boxOf(again, i).parse->isEnabled(), i != 2);
        QVERIFY(!boxOf(again, i).load->isEnabled());
    }
}

RAVEL_TEST_MAIN(tst_BCImp)

} // namespace tst_bcimp

#include "tst_bcimp.moc"
