/*
 * Triggers the Excel export of three catalog lists and compares the workbook read back with what
 * the grid shows. The data function supplies a list kind, the expected command caption and the
 * sheet title; the test builds the matching frame, fires its export action and picks up the
 * written path through the spreadsheet opener's hook. That hook, the documents folder and the
 * availability override are global settings, so they are set before a row runs and put back after
 * it. The path travels from the hook to the test through a member string.
 */
#include "catalogs/base/TfGroupTree.h"
#include "catalogs/counterparties/TfReprList.h"
#include "catalogs/places/TAccsFrame.h"
#include "catalogs/places/TWareHouseFrame.h"
#include "platform/data/ClientDataSet.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/catalogs/GroupCatalogFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_catalogexports {

using namespace ravel;

// Goes to Init as the second argument of the grouped frames but as the fourth of the
// representatives list.
constexpr int Trade = 1;

// Travels through the test table as a plain int, which needs no metatype declaration.
enum class List { Accounts, Warehouses, Representatives };

class tst_CatalogExports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // QFAIL returns from the lambda alone: the failure is recorded, yet the code that called
        // the handler carries on.
        setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    }
    void init() {
        SpreadsheetOpener::setDocumentsFolder(m_docs.path());
        SpreadsheetOpener::setAvailableOverride(true);
        // Clearing the path here means a non-empty one after the trigger comes from this row's
        // export, not from an earlier row.
        SpreadsheetOpener::setOpenHook([this](const QString& path) { m_opened = path; });
        m_opened.clear();
    }
    void cleanup() {
        SpreadsheetOpener::setOpenHook({});
        SpreadsheetOpener::setAvailableOverride(std::nullopt);
        SpreadsheetOpener::setDocumentsFolder(QString());
    }

    void listsExportWhatTheyShow_data();
    void listsExportWhatTheyShow();

private:
    // Lives as long as the test object, so the workbook still exists when it is read back.
    QTemporaryDir m_docs;
    QString m_opened;
};

void tst_CatalogExports::listsExportWhatTheyShow_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("accounts") << int(List::Accounts) << "Экспорт в Excel"
                              << "Счета";
    QTest::newRow("warehouses") << int(List::Warehouses) << "Экспорт в Excel"
                                << "Склады";
    QTest::newRow("representatives") << int(List::Representatives) << "Экспортировать в Excel"
                                     << "Представители";
}

// Catches an export command that stays disabled or does nothing because it waits for a hook nobody set:
// the command must write a workbook holding the list as the grid shows it.
void tst_CatalogExports::listsExportWhatTheyShow() {
    QFETCH(int, list);
    QFETCH(QString, command);
    QFETCH(QString, title);
    test::CatalogSession s;
    QWidget window;
    window.setObjectName(QStringLiteral("EForm"));
    DataGrid* grid = nullptr;
    QAction* exportList = nullptr;
    if (list == int(List::Representatives)) {
        auto* frame = new TfReprList(&window);
        frame->Init(Value(), Value(), Value(), Value(Trade), false, true);
        grid = test::child<DataGrid>(frame, "RxDBGrid1");
        exportList = frame->actions().aExcelExp;
    } else {
        TGroupedListFrame* frame = list == int(List::Accounts)
                                       ? static_cast<TGroupedListFrame*>(new TAccsFrame(&window))
                                       : static_cast<TGroupedListFrame*>(new TWareHouseFrame(&window));
        frame->Init(Value(), Value(Trade), false, true);
        frame->selectGroup(-2); // the full list
        grid = test::child<ravel::DataGrid>(frame, "grid");
        exportList = frame->groupedActions().aExcelExp;
    }
    const ClientDataSet& ds = *grid->dataSet();
    // With no records the row loop below would compare nothing and still pass.
    QVERIFY(ds.recordCount() > 0);
    QCOMPARE(exportList->text(), command);
    QVERIFY(exportList->isEnabled());
    exportList->trigger();
    QVERIFY(!m_opened.isEmpty());

    // The title, an empty row, the captions of the shown columns, then one row per record.
    const QVector<Row> sheet = SheetReader::read(m_opened);
    const QVector<int> columns = grid->visibleColumns();
    // Two visible records, for example, must give five rows: indexes 0 to 2 are the heading part
    // and records start at index 3.
    QCOMPARE(sheet.size(), 3 + ds.visibleRowCount());
    QCOMPARE(sheet[0][0].toString(), title);
    for (int k = 0; k < columns.size(); ++k)
        QCOMPARE(sheet[2][k].toString(), grid->columnTitle(columns[k]));
    // Sheet columns follow the visible columns, so the position in that list is needed, not the
    // grid's own column number. A hidden name column gives -1.
    const int nameColumn = static_cast<int>(columns.indexOf(grid->columnOfField(QStringLiteral("Name"))));
    QVERIFY(nameColumn >= 0);
    const int nameField = ds.fieldIndex(QStringLiteral("Name"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        QCOMPARE(sheet[3 + r][nameColumn].toString(), ds.valueAt(r, nameField).toString());
}

RAVEL_TEST_MAIN(tst_CatalogExports)

} // namespace tst_catalogexports

#include "tst_catalogexports.moc"
