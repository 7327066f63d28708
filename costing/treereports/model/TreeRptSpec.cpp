#include "costing/treereports/model/TreeRptSpec.h"

#include "common/Names.h"
#include "costing/movement/model/MovTexts.h"

const TreeRptSpec& TreeRptSpec::of(TreeRptKind kind) {
    using namespace names::provider;
    const QString node = movfield::NodeKey, nodeParent = movfield::NodeParent;
    const QString ware = QStringLiteral("id_Goods"), ctg = QStringLiteral("id_Ctg_Goods");
    // The counterparty report hangs its rows by row number; a row is found again by its counterparty or,
    // on a group row, its group's id (the parent's row number would name another row after a re-read).
    static const TreeRptSpec specs[] = {
        {TreeRptKind::InvPrft, "TInv_Prft", "Inv_Prft",
         QStringLiteral("Рентабельность по отгрузкам и заказам"), dsWPrft, node, nodeParent, ware, ctg, false,
         true},
        {TreeRptKind::CA_W, "TCA_W", "CA_W", QStringLiteral("Отгрузки по контрагентам"), dsCA_W,
         QStringLiteral("ID"), QStringLiteral("id_CAGroup"), QStringLiteral("id_ContrAgent"),
         QStringLiteral("id_CAGroup2"), true, true},
        {TreeRptKind::PL_W, "TPL_W", "PL_W", QStringLiteral("Отгрузки по товарам"), dsPL_W, node, nodeParent,
         ware, ctg, true, true},
        {TreeRptKind::PL_VSP, "TPL_VSP", "PL_VSP", QStringLiteral("Расход вспомогательных материалов"),
         dsRPT_VSP, node, nodeParent, ware, ctg, true, false},
        {TreeRptKind::PL_RR, "TPL_RR", "PL_RR", QStringLiteral("Расход расходных материалов"), dsRPT_RR, node,
         nodeParent, ware, ctg, true, false},
        {TreeRptKind::WHAvg, "TWHAvg", "WHAvg", QStringLiteral("Средние остатки на складах"), dsWHAvg, node,
         nodeParent, ware, ctg, false, true},
    };
    return specs[static_cast<int>(kind)];
}
