/*
 * Supplies the auxiliary materials report with its fixed columns and hidden keys, and leaves the
 * month columns to MonthRptWindow. It adds no middle band, so the months follow the fixed columns
 * directly.
 */
#include "costing/treereports/TPL_VSP.h"

#include "platform/ui/grid/TreeList.h"

#include <QApplication>
#include <QStyle>

TPL_VSP::TPL_VSP(QWidget* parent) : MonthRptWindow(TreeRptKind::PL_VSP, materialRptParts(), parent) {
    // Runs here so that virtual calls made from it find this class's overrides.
    finishSetUp();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
    dxDBTreeList1->setRowPictureHook([=](const ravel::TreeListNode*) { return icon; });
}

QVector<MonthRptWindow::FixedColumn> TPL_VSP::fixedColumns() const {
    // AvgTotal stands here for the average per tonne of finished product, while TPL_RR captions
    // the same field as a monthly average.
    return {{QStringLiteral("Название"), QStringLiteral("Name"), 250},
            {QStringLiteral("Ед. изм"), QStringLiteral("MSName"), 55},
            {QStringLiteral("За указанный период"), QStringLiteral("S_ByPeriod")},
            {QStringLiteral("Ср. на тонну гот. продукции"), QStringLiteral("AvgTotal")},
            {QStringLiteral("Остаток на складах"), QStringLiteral("Avg_Amount")},
            {QStringLiteral("Ср. цена"), QStringLiteral("Avg_Price")}};
}

QStringList TPL_VSP::hiddenColumns() const {
    return {"id_Ctg_Goods", "id_BaseCtg_Goods", "ID", "id_Goods"};
}

void ShowPL_VSP() {
    showTreeRptWindow<TPL_VSP>([](TPL_VSP&) {});
}

#include "moc_TPL_VSP.cpp"
