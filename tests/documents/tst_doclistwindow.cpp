#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "documents/TDocForm.h"
#include "documents/TDocList.h"
#include "documents/model/DocTexts.h"
#include "documents/uFormApi_Doc.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/documents/DocWindowFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_doclistwindow {

using namespace ravel;
using ravel::test::child;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

// A document of the list as the server keeps it.
struct StoredDoc {
    int type;
    const char* number;
    const char* org;
    DateTime date;
};

QStringList column(ClientDataSet& ds, const char* field) {
    QStringList out;
    for (int i = 0; i < ds.visibleRowCount(); ++i)
        out << ds.valueAt(i, ds.fieldByName(QLatin1String(field))->index()).toString();
    return out;
}

TDocForm* shownDocument() {
    return test::DocWindowFixture::shown<TDocForm>();
}

class tst_DocListWindow : public QObject {
    Q_OBJECT

    test::DocWindowFixture m_fixture;
    QDate m_today;
    std::unique_ptr<QTemporaryDir> m_store;

    qint64 store(const StoredDoc& d, const Value& oper) {
        m_fixture.server().execute(
            "INSERT INTO Doc_Doc (DocType, id_Oper, id_business, id_UserCreator, Doc_Num, Doc_Date, "
            "OrgName) VALUES (?, ?, ?, 1, ?, ?, ?)",
            {d.type, oper, Trade, QString::fromUtf8(d.number), d.date.ms, QString::fromUtf8(d.org)});
        return m_fixture.server().scalar("SELECT MAX(id_Doc) FROM Doc_Doc").toInt();
    }

    DateTime today(int h, int m, int s = 0) const {
        return DateTime::fromDate(m_today.year(), m_today.month(), m_today.day(), h, m, s);
    }

    static TDocList* openList(const Value& oper, const Value& business) {
        ShowDocList(oper, business);
        return TDocList::instance();
    }

    // The main window's opening, then the trade business chosen: today's documents of every kind.
    static TDocList* openTradeToday() {
        TDocList* w = openList(Value(), Value(0));
        w->businessSelector().SetID_Bsn(Value(Trade));
        return w;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_fixture.start(true));
        RegisterDocumentOpeners();
        // The documents library sets every slot of its subsystem but the organisation library's.
        QStringList unset = Openers::get().missing();
        unset.sort();
        QCOMPARE(unset, (QStringList{"SelectDocOrg", "SelectDocOrgBank", "aDocDict"}));
        m_today = QDate::currentDate();
        // One document of each kind for the operation, on days long past.
        for (int type = 1; type <= 9; ++type)
            store({type, QByteArray("O-" + QByteArray::number(type)).constData(), "ООО «Опер»",
                   DateTime::fromDate(2024, 5, type, 10)},
                  Value(m_fixture.oper()));
        // Today's documents of the business, and two beside the day.
        store({5, "Н-1", "ООО «Альфа»", today(0, 0)}, Value());
        store({5, "Н-2", "ООО «Бета»", today(12, 0)}, Value());
        store({9, "З-1", "ЗАО «Гамма Н-2»", today(23, 59, 30)}, Value());
        const DateTime yesterday = DateTime{today(0, 0).ms - DateTime::MsPerDay};
        store({6, "П-1", "ООО «Вчера»", DateTime{yesterday.ms + DateTime::MsPerDay - 60000}}, Value());
        store({2, "А-1", "ООО «Завтра»", DateTime{today(0, 0).ms + DateTime::MsPerDay}}, Value());
    }
    void cleanupTestCase() {
        Openers::get().clear();
        m_fixture.stop();
    }
    void init() {
        // Each case from a store of its own: the list keeps its days and business there.
        m_store = std::make_unique<QTemporaryDir>();
        UserStore::setCurrentDirectory(m_store->filePath(QStringLiteral("store")));
    }
    void cleanup() {
        if (TDocList* w = TDocList::instance())
            delete w;
        while (TDocForm* doc = shownDocument())
            delete doc;
    }

    // Opened for an operation: no dates and no business, every document of the operation whatever its day,
    // all kinds chosen; a second opening, for another operation, only brings the same window forward.
    void openedForOperation() {
        TDocList* w = openList(Value(m_fixture.oper()), Value());
        QVERIFY(w);
        QVERIFY(!child<QWidget>(*w, "pnlTop")->isVisibleTo(w));
        QCOMPARE(child<QListWidget>(*w, "ListBox1")->currentItem()->text(), QStringLiteral("Все документы"));
        ClientDataSet& rows = *child<DataGrid>(*w, "RxDBGrid1")->dataSet();
        QCOMPARE(rows.visibleRowCount(), 9);
        // Stored at 10:00, shown by their day alone.
        const DataGrid* grid = child<DataGrid>(*w, "RxDBGrid1");
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            QVERIFY(QRegularExpression(QStringLiteral("^0[1-9]\\.05\\.2024$"))
                        .match(grid->model()->data(grid->model()->index(r, 2), Qt::DisplayRole).toString())
                        .hasMatch());
        QVERIFY(rows.param("@DateFrom").isNull());
        // Every kind's name is read whole («Акт взаимозачета», not «Акт взаимозаче…»).
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QFontMetrics fm = grid->view()->fontMetrics();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString kind = grid->model()->data(grid->model()->index(r, 0), Qt::DisplayRole).toString();
            QVERIFY2(fm.horizontalAdvance(kind) < grid->columnWidth(0), qPrintable(kind));
        }
        QCOMPARE(child<QLabel>(*w, "lbCount")->text(), QStringLiteral("Всего документов: 9"));
        QVERIFY(w->actions().aEdit->isEnabled());

        QCOMPARE(openList(Value(m_fixture.oper() + 1000), Value()), w);
        QCOMPARE(rows.visibleRowCount(), 9);
        QCOMPARE(w->model().operation(), Value(m_fixture.oper()));
    }

    // From the main window: today, no business until one is chosen; then that business's documents of the
    // day, the one of 23:59 among them, none of the day before or after; a kind narrows them.
    void openedFromMainWindow() {
        TDocList* w = openList(Value(), Value(0));
        QVERIFY(child<QWidget>(*w, "pnlTop")->isVisibleTo(w));
        QCOMPARE(child<QDateEdit>(*w, "dtFrom")->date(), m_today);
        QCOMPARE(child<QDateEdit>(*w, "dtTo")->date(), m_today);
        ClientDataSet& rows = *child<DataGrid>(*w, "RxDBGrid1")->dataSet();
        QCOMPARE(rows.visibleRowCount(), 0);
        QVERIFY(!w->actions().aEdit->isEnabled());
        QVERIFY(!w->actions().aDel->isEnabled());

        w->businessSelector().SetID_Bsn(Value(Trade));
        QCOMPARE(column(rows, "Doc_Num"), (QStringList{"Н-1", "Н-2", "З-1"}));
        QCOMPARE(rows.param("@DateTo").toDateTime(), today(23, 59, 59).dayEnd());
        QCOMPARE(column(rows, "DocName"), (QStringList{"Накладная", "Накладная", "Заявка на склад"}));

        auto* kinds = child<QListWidget>(*w, "ListBox1");
        kinds->setCurrentRow(3);
        QCOMPARE(kinds->currentItem()->text(), QStringLiteral("Заявка на склад"));
        QCOMPARE(column(rows, "Doc_Num"), QStringList{"З-1"});
        QCOMPARE(rows.param("@Doc_Invoice").toInt(), 0);
    }

    // The chooser set to follow the archive's business: the list opened again (as after a restart) from the
    // main window shows that business's documents at once, and opening it again keeps the business shown.
    // Would catch the main window's "no business" overriding the chooser's choice.
    void followsTheArchiveAfterAReopening() {
        TDocList* w = openList(Value(), Value(0));
        QAction* follow = child<QAction>(*w, "miGetFromArc");
        follow->setChecked(true);
        delete w;
        auto& current = m_fixture.dm().CurrentArcBusiness;
        const auto before = current;
        current = [] { return static_cast<int>(Trade); };
        const auto restore = qScopeGuard([&] {
            current = before;
            if (TDocList* open = TDocList::instance()) {
                child<QAction>(*open, "miGetFromArc")->setChecked(false);
                delete open;
            }
        });
        w = openList(Value(), Value(0));
        QCOMPARE(w->businessSelector().GetID_Bsn().toInt(), Trade);
        ClientDataSet& rows = *child<DataGrid>(*w, "RxDBGrid1")->dataSet();
        QCOMPARE(column(rows, "Doc_Num"), (QStringList{"Н-1", "Н-2", "З-1"}));
        QCOMPARE(openList(Value(), Value(0)), w);
        QCOMPARE(w->businessSelector().GetID_Bsn().toInt(), Trade);
        QCOMPARE(rows.visibleRowCount(), 3);
    }

    // The days and the business the user set on the list of a period are there when it is opened again (as
    // after a restart), and the list of an operation, which shows neither, leaves them as they were. Would
    // catch a list back at today with no business every time it opens.
    void keepsItsDaysAndBusinessAcrossAReopening() {
        const QDate yesterday = m_today.addDays(-1);
        TDocList* w = openTradeToday();
        child<QDateEdit>(*w, "dtFrom")->setDate(yesterday);
        child<QDateEdit>(*w, "dtTo")->setDate(yesterday);
        delete w;
        delete openList(Value(m_fixture.oper()), Value());

        w = openList(Value(), Value(0));
        QCOMPARE(child<QDateEdit>(*w, "dtFrom")->date(), yesterday);
        QCOMPARE(child<QDateEdit>(*w, "dtTo")->date(), yesterday);
        QCOMPARE(w->businessSelector().GetID_Bsn().toInt(), Trade);
        ClientDataSet& rows = *child<DataGrid>(*w, "RxDBGrid1")->dataSet();
        QCOMPARE(column(rows, "Doc_Num"), QStringList{"П-1"});
    }

    void textFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("number, other case") << "н-2" << QStringList{"Н-2", "З-1"};
        QTest::newRow("organisation only") << "альфа" << QStringList{"Н-1"};
        QTest::newRow("blanks around") << "  БЕТА " << QStringList{"Н-2"};
        QTest::newRow("matches nothing") << "ЯЯЯ" << QStringList{};
        QTest::newRow("cleared") << "" << QStringList{"Н-1", "Н-2", "З-1"};
    }
    // The filter takes the rows whose number or, failing that, organisation holds the text in any case.
    void textFilter() {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        TDocList* w = openTradeToday();
        child<QLineEdit>(*w, "FilterEdit")->setText(QStringLiteral("x"));
        child<QLineEdit>(*w, "FilterEdit")->setText(text);
        ClientDataSet& rows = *child<DataGrid>(*w, "RxDBGrid1")->dataSet();
        QCOMPARE(column(rows, "Doc_Num"), numbers);
        QCOMPARE(child<QLabel>(*w, "lbCount")->text(),
                 QStringLiteral("Всего документов: %1").arg(numbers.size()));
        QCOMPARE(w->actions().aEdit->isEnabled(), !numbers.isEmpty());
    }

    // "Обновить" reads the list again and stays on the same document, found by kind and id, though a new
    // document now lies before it.
    void refreshKeepsTheRow() {
        TDocList* w = openTradeToday();
        DataGrid* grid = child<DataGrid>(*w, "RxDBGrid1");
        ClientDataSet& rows = *grid->dataSet();
        grid->setCurrentRow(1);
        const DocListKey was = w->model().current();
        QCOMPARE(rows.fieldByName("Doc_Num")->asString(), QStringLiteral("Н-2"));
        const qint64 added = store({1, "С-0", "ООО «Новое»", today(0, 0)}, Value());
        w->actions().aRefresh->trigger();
        QCOMPARE(rows.visibleRowCount(), 4);
        QCOMPARE(w->model().current(), was);
        QCOMPARE(rows.fieldByName("Doc_Num")->asString(), QStringLiteral("Н-2"));
        m_fixture.server().execute("DELETE FROM Doc_Doc WHERE id_Doc = ?", {added});
    }

    // Ctrl+A marks every row; "Удалить" asks once for the marked documents, deletes them one by one, says
    // which one was gone already, and lists the rest.
    void deletesMarkedRowsAndReportsTheGone() {
        const DateTime day = DateTime::fromDate(2023, 3, 1, 9);
        const qint64 first = store({5, "D-1", "ООО «Удаляемая»", day}, Value());
        const qint64 second = store({9, "D-2", "ООО «Удаляемая»", day}, Value());
        store({6, "D-3", "ООО «Удаляемая»", day}, Value());
        TDocList* w = openTradeToday();
        child<QDateEdit>(*w, "dtFrom")->setDate(QDate(2023, 3, 1));
        child<QDateEdit>(*w, "dtTo")->setDate(QDate(2023, 3, 1));
        w->actions().aRefresh->trigger();
        DataGrid* grid = child<DataGrid>(*w, "RxDBGrid1");
        QCOMPARE(grid->dataSet()->visibleRowCount(), 3);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectedRows().size(), 3);
        m_fixture.server().execute("DELETE FROM Doc_Doc WHERE id_Doc = ?", {second});

        MessageScript script;
        script.answer(MessageButton::Yes).answer(MessageButton::Ok);
        w->actions().aDel->trigger();
        QCOMPARE(script.log().size(), 2);
        QCOMPARE(script.log()[0].caption, DocTexts::CapConfirmDelete);
        QCOMPARE(script.log()[0].text, QStringLiteral("Удалить 3 документов?"));
        QCOMPARE(script.log()[1].text,
                 QStringLiteral("Не удалены документы:\r\nЗаявка на склад №D-2: документ "
                                "уже удален"));
        QCOMPARE(grid->dataSet()->visibleRowCount(), 0);
        QCOMPARE(m_fixture.server().scalar("SELECT COUNT(*) FROM Doc_Doc WHERE Doc_Num LIKE 'D-%'").toInt(),
                 0);
        Q_UNUSED(first);
    }

    // With no row marked the question names one document, and No deletes nothing.
    void deleteOneAsksForTheCurrentRow() {
        TDocList* w = openTradeToday();
        MessageScript script;
        script.answer(MessageButton::No);
        w->actions().aDel->trigger();
        QCOMPARE(script.texts(), QStringList{"Удалить документ?"});
        QCOMPARE(child<DataGrid>(*w, "RxDBGrid1")->dataSet()->visibleRowCount(), 3);
    }

    // Every kind whose window is in the program opens the row's document: "Редактировать" for editing,
    // "Распечатать документ" read-only.
    void eachKindOpensItsWindow() {
        TDocList* w = openList(Value(m_fixture.oper()), Value());
        DataGrid* grid = child<DataGrid>(*w, "RxDBGrid1");
        ClientDataSet& rows = *grid->dataSet();
        QSet<int> opened;
        for (int i = 0; i < rows.visibleRowCount(); ++i) {
            grid->setCurrentRow(i);
            const QString number = rows.fieldByName("Doc_Num")->asString();
            for (const bool readOnly : {false, true}) {
                (readOnly ? w->actions().aPrintDoc : w->actions().aEdit)->trigger();
                TDocForm* doc = shownDocument();
                if (!doc)
                    break;
                QVERIFY2(doc->windowTitle().contains(number), qPrintable(doc->windowTitle()));
                QCOMPARE(doc->windowTitle().endsWith(DocTexts::ReadOnlySuffix), readOnly);
                delete doc;
                if (readOnly)
                    opened.insert(static_cast<int>(rows.fieldByName("Type")->value().toInt()));
            }
        }
        for (int type = 1; type <= 9; ++type)
            QVERIFY2(opened.contains(type), qPrintable(QString::number(type)));
    }
};

RAVEL_TEST_MAIN(tst_DocListWindow)

} // namespace tst_doclistwindow

#include "tst_doclistwindow.moc"
