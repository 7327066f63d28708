/*
 * Sets up the shipments report by ware, with a band per month from MonthRptWindow. ShowPL_W opens
 * the window and loads it for the business given. The rows share one picture, so categories and
 * wares are told apart by the tree alone.
 */
#include "costing/treereports/TPL_W.h"

#include "platform/ui/grid/TreeList.h"

#include <QApplication>
#include <QStyle>

namespace {

TreeRptWindow::Parts plParts() {
    TreeRptWindow::Parts p;
    p.onlyNotZero = true;
    p.wares = true;
    // One settings item per kind of month column; BuildMonthColumns asks for them by the same item
    // names.
    for (const MonthColumnKind& k : TreeRptRules::monthColumnKinds())
        p.settings.append({k.item, k.itemCaption});
    return p;
}

} // namespace

TPL_W::TPL_W(QWidget* parent) : MonthRptWindow(TreeRptKind::PL_W, plParts(), parent) {
    // Left to this constructor, since a base constructor could not reach the overrides below.
    finishSetUp();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
    dxDBTreeList1->setRowPictureHook([=](const ravel::TreeListNode*) { return icon; });
}

QVector<MonthRptWindow::FixedColumn> TPL_W::fixedColumns() const {
    // The quantity shown is S_Total, for all time, where TCA_W shows S_ByPeriod; the sum SSS is
    // for the period in both.
    return {{QStringLiteral("Название"), QStringLiteral("Name"), 250},
            {QStringLiteral("Начало работы"), QStringLiteral("DateFirstOper"), 90},
            {QStringLiteral("Кол-во за все время"), QStringLiteral("S_Total")},
            {QStringLiteral("Ср. кол-во за месяц"), QStringLiteral("AvgTotal")},
            {QStringLiteral("Ср. кол-во с начала работы"), QStringLiteral("AvgYear")},
            {QStringLiteral("Сумма за период"), QStringLiteral("SSS")}};
}

QStringList TPL_W::hiddenColumns() const {
    return {"id_Ctg_Goods", "id_BaseCtg_Goods", "ID", "id_Goods"};
}

void ShowPL_W(const ravel::Value& business) {
    showTreeRptWindow<TPL_W>([&](TPL_W& w) { w.LoadReport(business); });
}

#include "moc_TPL_W.cpp"
