#include "catalogs/currencies/TfCurrencyList.h"
#include "catalogs/places/TMeasuresForm.h"
#include "catalogs/places/TMeasuresFrame.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "core/input/TBsnSelector.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/catalogs/AdminFixture.h"
#include "tests/catalogs/GroupCatalogFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_businesswindows {

using namespace ravel;

constexpr int Trade = 1;
constexpr int Production = 2;

enum class Kind { Currencies, Measures };

// What the tests use of a window that works inside one business, whichever window it is.
struct BusinessWindow {
    QWidget* window = nullptr;
    TfBsnSelector* chooser = nullptr;
    DataGrid* grid = nullptr;
    QAction* add = nullptr;
    QAction* refresh = nullptr;
};

template <class W> W* openWindowOf() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w))
            return found;
    return nullptr;
}

// Opens the window as the main window's command does: no currency, no filters, no business.
BusinessWindow open(Kind kind) {
    BusinessWindow w;
    if (kind == Kind::Currencies) {
        ShowCurrencyList(Value(), Value(), Value());
        auto* list = openWindowOf<TCurrencyList>();
        if (!list)
            return w;
        auto* frame = test::child<TfCurrencyList>(list, "fCurrencyList");
        w = {list, test::child<TfBsnSelector>(frame, "fBsnSelector"), test::child<DataGrid>(frame, "grCur"),
             frame->actions().aAdd, frame->actions().aRefresh};
    } else {
        Value id;
        QString name;
        ShowMeasures(Value(), id, name, false, true, false, false);
        auto* form = openWindowOf<TMeasuresForm>();
        if (!form)
            return w;
        auto* frame = test::child<TMeasuresFrame>(form, "fMeasures");
        w = {form, test::child<TfBsnSelector>(form, "fBsnSelector1"), test::child<DataGrid>(frame, "grid"),
             frame->actions().aAdd, frame->actions().aRefresh};
    }
    return w;
}

// The business chosen as the user does: "..." and the row of the business in the selection dialog.
void choose(const BusinessWindow& w, int business) {
    ModalScript dialogs;
    dialogs.add([business](QDialog& d) {
        auto* dialog = qobject_cast<TBsnSelector*>(&d);
        QVERIFY(dialog);
        QVERIFY(dialog->businesses().locate(QStringLiteral("id_business"), {Value(business)}));
        test::child<QPushButton>(dialog, "btnOK")->click();
    });
    test::child<QToolButton>(w.chooser, "Button1")->click();
    QCOMPARE(dialogs.pending(), 0);
}

void closeWindow(QWidget* window) {
    QPointer<QWidget> gone(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
}

// The titles of the columns shown; a column bound to no field of the open list shows as "?".
QStringList titlesOf(const DataGrid& grid) {
    QStringList titles;
    for (int c : grid.visibleColumns())
        titles << (grid.columnField(c) ? grid.columnTitle(c) : QStringLiteral("?"));
    return titles;
}

QStringList rowsOf(const DataGrid& grid) {
    QStringList names;
    const ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return names;
    const int name = ds->fieldIndex(QStringLiteral("Name"));
    for (int r = 0; r < ds->visibleRowCount(); ++r)
        names << ds->valueAt(r, name).toString();
    return names;
}

QStringList expectedTitles(Kind kind) {
    if (kind == Kind::Currencies)
        return {"Наименование", "Кор. наименование", "Курс",          "Единиц к обмену", "Код ISO",
                "Код",          "Используется",      "Быстрый доступ"};
    return {"Наименование", "Краткое наименование"};
}

class tst_BusinessWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    }
    void cleanup() { admintest::closeWindows<TCurrencyList, TMeasuresForm>(); }

    void lastBusinessComesBack_data();
    void lastBusinessComesBack();
    void rememberedBusinessOutOfSightIsNotListed();
};

void tst_BusinessWindows::lastBusinessComesBack_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("restart");
    QTest::newRow("currencies, reopened") << int(Kind::Currencies) << false;
    QTest::newRow("currencies, next run") << int(Kind::Currencies) << true;
    QTest::newRow("measures, reopened") << int(Kind::Measures) << false;
    QTest::newRow("measures, next run") << int(Kind::Measures) << true;
}

// Catches a window that comes back showing the remembered business over a list that was opened before
// the grid existed, or for no business: no columns, no rows, "Добавить" off, "Обновить" reading nothing.
void tst_BusinessWindows::lastBusinessComesBack() {
    QFETCH(int, kind);
    QFETCH(bool, restart);
    test::CatalogSession s;
    QStringList chosenRows;
    {
        const BusinessWindow first = open(Kind(kind));
        QVERIFY(first.window);
        QVERIFY(!first.add->isEnabled());
        choose(first, Trade);
        chosenRows = rowsOf(*first.grid);
        QVERIFY(!chosenRows.isEmpty());
        QVERIFY(first.add->isEnabled());
        closeWindow(first.window);
    }
    if (restart)
        s.restart();

    const BusinessWindow again = open(Kind(kind));
    QVERIFY(again.window);
    QCOMPARE(again.chooser->GetID_Bsn().toInt(), Trade);
    QCOMPARE(again.chooser->GetBsnName(), QStringLiteral("Торговый дом"));
    QCOMPARE(titlesOf(*again.grid), expectedTitles(Kind(kind)));
    QCOMPARE(rowsOf(*again.grid), chosenRows);
    QVERIFY(again.add->isEnabled());
    again.refresh->trigger();
    QCOMPARE(rowsOf(*again.grid), chosenRows);
}

// A business stored by someone who saw it comes back empty for a user who does not: the chooser shows
// none and the list is that of no business, never the hidden business's.
void tst_BusinessWindows::rememberedBusinessOutOfSightIsNotListed() {
    test::CatalogSession s;
    s.execute("INSERT INTO PL_Measure (id_Measure, Name, NameKey, Koef) VALUES (500, 'тонна', 'ТОННА', 1)");
    s.execute("INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (500, 2)");
    {
        const BusinessWindow first = open(Kind::Measures);
        choose(first, Production);
        QVERIFY(rowsOf(*first.grid).contains(QStringLiteral("тонна")));
        closeWindow(first.window);
    }
    s.restart(QStringLiteral("user")); // works in the trading business only

    const BusinessWindow again = open(Kind::Measures);
    QVERIFY(again.window);
    QCOMPARE(again.chooser->GetID_Bsn().toInt(), -1);
    QCOMPARE(again.chooser->GetBsnName(), QString());
    QVERIFY(!rowsOf(*again.grid).contains(QStringLiteral("тонна")));
    QVERIFY(!again.add->isEnabled());
}

RAVEL_TEST_MAIN(tst_BusinessWindows)

} // namespace tst_businesswindows

#include "tst_businesswindows.moc"
