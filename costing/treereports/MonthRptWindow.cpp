/*
 * Lays out a tree whose columns depend on the period shown. BuildMonthColumns saves the current
 * layout, clears the columns and adds the fixed ones, the derived class's middle bands, the months
 * and the hidden ones, then puts the saved layout back. showMonths runs after that, and again
 * whenever a layout is restored, so the visibility of the months comes from the dates and not from
 * the layout. The materials reports get one quantity column a month in a shared band, the others a
 * band per month.
 */
#include "costing/treereports/MonthRptWindow.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

MonthRptWindow::MonthRptWindow(TreeRptKind kind, const Parts& parts, QWidget* parent)
    : TreeRptWindow(kind, parts, parent) {}

void MonthRptWindow::BuildMonthColumns() {
    ravel::TreeList& t = *dxDBTreeList1;
    // Held in an optional so that the wait cursor lasts to the end of the method, for CA_W alone.
    std::optional<ravel::WaitCursor> wait;
    if (model().spec().kind == TreeRptKind::CA_W)
        wait.emplace();
    t.setUpdatesEnabled(false);
    // Must be taken before the columns are cleared. On the first build there are none, so it stays
    // empty and the widths given below hold.
    const QByteArray kept = t.columnCount() > 0 ? t.saveLayout() : QByteArray();
    t.clearColumns();
    const int first = t.addBand(QString());
    for (const FixedColumn& c : fixedColumns())
        addColumn(c.caption, c.field, first, c.width);
    addMiddleBands();
    const bool materials =
        model().spec().kind == TreeRptKind::PL_VSP || model().spec().kind == TreeRptKind::PL_RR;
    const int monthsBand = materials ? t.addBand(QStringLiteral("Расход")) : -1;
    const QVector<MonthBand> bands = TreeRptRules::monthBands(dateFrom(), dateTo());
    ravel::ClientDataSet& rows = model().rows();
    // While the data set is closed each field passes; once it is open, a month column without a
    // field in the rows is left out.
    const auto has = [&rows](const QString& f) { return !rows.active() || rows.findField(f) != nullptr; };
    for (int n = 0; n < bands.size(); ++n) {
        if (materials) {
            const QString f = TreeRptRules::monthField(n, "_Amount");
            if (has(f))
                addColumn(bands[n].caption, f, monthsBand, 70, bands[n].visible);
            continue;
        }
        const int band = t.addBand(bands[n].caption);
        for (const MonthColumnKind& k : TreeRptRules::monthColumnKinds()) {
            const QString f = TreeRptRules::monthField(n, k.suffix);
            if (has(f) && settingChecked(k.item))
                addColumn(k.caption, f, band, k.text ? 55 : 80);
        }
    }
    addHiddenColumns(hiddenColumns());
    if (!kept.isEmpty())
        t.restoreLayout(kept);
    // Has to follow restoreLayout, which could bring back the visibility of another period.
    showMonths();
    if (rows.active())
        t.rebuild();
    t.setUpdatesEnabled(true);
}

void MonthRptWindow::layoutRestored() {
    showMonths();
}

// The months after the end's month stay hidden whatever a stored layout says.
void MonthRptWindow::showMonths() {
    ravel::TreeList& t = *dxDBTreeList1;
    const QVector<MonthBand> bands = TreeRptRules::monthBands(dateFrom(), dateTo());
    const bool materials =
        model().spec().kind == TreeRptKind::PL_VSP || model().spec().kind == TreeRptKind::PL_RR;
    for (int n = 0; n < bands.size(); ++n) {
        if (materials) {
            // Negative when the build skipped the month for want of its field.
            const int col = t.columnByField(TreeRptRules::monthField(n, "_Amount"));
            if (col >= 0)
                t.setColumnVisible(col, bands[n].visible);
            continue;
        }
        // Bands are found by caption, because the middle bands of a derived class shift their
        // indexes.
        for (int b = 0; b < t.bandCount(); ++b)
            if (t.band(b).caption == bands[n].caption)
                t.setBandVisible(b, bands[n].visible);
    }
}

TreeRptWindow::Parts materialRptParts() {
    TreeRptWindow::Parts p;
    p.stockDate = true;
    p.treeKeyPrefix = QStringLiteral("q");
    return p;
}

#include "moc_MonthRptWindow.cpp"
