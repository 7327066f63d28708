/*
 * Supplies the consumable materials report with its fixed columns, hidden keys and a shortfall
 * band; the month columns come from MonthRptWindow.
 */
#include "costing/treereports/TPL_RR.h"

#include "platform/ui/grid/TreeList.h"

#include <QApplication>
#include <QStyle>

TPL_RR::TPL_RR(QWidget* parent) : MonthRptWindow(TreeRptKind::PL_RR, materialRptParts(), parent) {
    // Called in this constructor and not in a base one, so that the virtual methods it reaches are
    // those of this class.
    finishSetUp();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
    dxDBTreeList1->setRowPictureHook([=](const ravel::TreeListNode*) { return icon; });
}

QVector<MonthRptWindow::FixedColumn> TPL_RR::fixedColumns() const {
    return {{QStringLiteral("Название"), QStringLiteral("Name"), 250},
            {QStringLiteral("Ед. изм"), QStringLiteral("MSName"), 55},
            {QStringLiteral("За указанный период"), QStringLiteral("S_ByPeriod")},
            {QStringLiteral("Ср. за месяц"), QStringLiteral("AvgTotal")},
            {QStringLiteral("Остаток на складах"), QStringLiteral("Avg_Amount")},
            {QStringLiteral("Ср. цена"), QStringLiteral("Avg_Price")}};
}

QStringList TPL_RR::hiddenColumns() const {
    return {"id_Ctg_Goods", "id_BaseCtg_Goods", "ID", "id_Goods"};
}

// BuildMonthColumns calls this between the fixed columns and the months, which puts the shortfall
// to the left of "Расход".
void TPL_RR::addMiddleBands() {
    const int band = dxDBTreeList1->addBand(QStringLiteral("Разница"));
    addColumn(QStringLiteral("Кол-во"), QStringLiteral("D_Amount"), band);
    addColumn(QStringLiteral("Сумма"), QStringLiteral("D_Summ"), band);
}

void ShowPL_RR() {
    // Nothing is set or loaded here, as this report takes no business.
    showTreeRptWindow<TPL_RR>([](TPL_RR&) {});
}

#include "moc_TPL_RR.cpp"
