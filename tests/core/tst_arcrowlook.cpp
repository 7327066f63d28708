/*
 * Builds a one-column data set with a row for each operation kind and checks the icon the row look
 * gives each row against the shared kind table.
 */
#include "core/grid/ArcRowLook.h"
#include "platform/data/Field.h"
#include "tests/support/TestMain.h"

#include <QtTest>

using namespace ravel;

namespace tst_arcrowlook {

class tst_ArcRowLook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void archiveRowsDrawAnOffsetAsAService();
};

// One table gives every list its kind pictures; the archive's rows differ from it in the offset alone.
void tst_ArcRowLook::archiveRowsDrawAnOffsetAsAService() {
    const QList<int> kinds{0, 1, 101, 2, 102, 3, 103, 4, 201, -1, 5};
    // Rows are appended in list order, so row n of the data set holds kinds[n], which the checking
    // loop relies on.
    ClientDataSet ds;
    ds.addField("OperVid", FieldType::Integer);
    ds.createDataSet();
    for (int kind : kinds) {
        ds.append();
        ds.fieldByName("OperVid")->setValue(kind);
        ds.post();
    }
    const ArcRowLook look(ds);
    for (int row = 0; row < kinds.size(); ++row) {
        const int kind = kinds[row];
        // The expectation comes from the shared table itself, so the loop proves agreement only;
        // the two fixed comparisons after it pin kinds 4 and 5.
        const int expected = kind == 4 ? int(ArcRowLook::IconService) : int(ArcRowLook::iconOfKind(kind));
        QCOMPARE(look.kindIcon(row), expected);
    }
    QCOMPARE(ArcRowLook::iconOfKind(4), ArcRowLook::IconOffset);
    QCOMPARE(ArcRowLook::iconOfKind(5), ArcRowLook::NoIcon);
}

RAVEL_TEST_MAIN(tst_ArcRowLook)

} // namespace tst_arcrowlook

#include "tst_arcrowlook.moc"
