/*
 * Shows cost, profit and profitability twice, in one band by the warehouse and in one by the
 * orders. A table ties each settings item to its two columns, and ApplyColumnSettings shows or
 * hides them together, at opening and after a settings change. The columns are built once, unlike
 * those of the monthly reports, so a column index can be kept. Rows with a null id_Goods are not
 * wares: they get the folder picture and no detail command.
 */
#include "costing/treereports/TInv_Prft.h"

#include "core/Openers.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>

using ravel::connectGuarded;
using ravel::Value;

namespace {

// The settings items and the pair of columns each shows.
struct PrftPair {
    const char* item;
    const char* warehouse;
    const char* orders;
};
// The items must be spelt as in prftParts and the fields as in buildColumns, since both are looked
// up by name. Unchecking "miRent", for example, hides Rent and Prj_Rent.
constexpr PrftPair prftPairs[] = {{"miInv", "AvgInv", "AvgInv_Prj"},
                                  {"miSI", "InvSumm", "Prj_Inv"},
                                  {"miProff", "RealWareProff", "Prj_WareProff"},
                                  {"miRent", "Rent", "Prj_Rent"}};

TreeRptWindow::Parts prftParts() {
    TreeRptWindow::Parts p;
    p.onlyNotZero = true;
    p.onlyNotZeroShown = true;
    p.preview = true;
    p.wares = true;
    p.settings = {{"miInv", QStringLiteral("Средняя себестоимость")},
                  {"miSI", QStringLiteral("Сумма себестоимостей")},
                  {"miProff", QStringLiteral("Прибыль")},
                  {"miRent", QStringLiteral("Рентабельность")}};
    return p;
}

} // namespace

TInv_Prft::TInv_Prft(QWidget* parent) : TreeRptWindow(TreeRptKind::InvPrft, prftParts(), parent) {
    // Must exist before updateRecordCommands first runs, which uses it unchecked.
    aDetail = ravel::namedAction(this, "aDetail", QStringLiteral("Детализация"));
    addRecordCommand(aDetail);
    connectGuarded(aDetail, &QAction::triggered, this, &TInv_Prft::showDetail);
    finishSetUp();
}

void TInv_Prft::updateRecordCommands() {
    // Needs both a ware in the current row and a registered detail opener; showDetail calls the
    // opener without testing it again.
    aDetail->setEnabled(!currentValue(QStringLiteral("id_Goods")).isNull() &&
                        Openers::get().ShowCAPrfLossDet.isSet());
}

void TInv_Prft::showDetail() {
    const Value ware = currentValue(QStringLiteral("id_Goods"));
    // Tested again because the method is public and can be called without the action.
    if (ware.isNull())
        return;
    TPL_DetailData d;
    InitPLDetailData(d);
    const Value bsn = business();
    // A null business is passed on as -1.
    d.id_business = bsn.isNull() ? -1 : bsn.toInt();
    d.id_Goods = ware;
    // The caption joins this window's title and the ware's name with " - ".
    Openers::get().ShowCAPrfLossDet(
        windowTitle() + QStringLiteral(" - ") + currentValue(QStringLiteral("Name")).toString(), d, true);
}

void TInv_Prft::buildColumns() {
    ravel::TreeList& t = *dxDBTreeList1;
    const int first = t.addBand(QString());
    addColumn(QStringLiteral("Название"), QStringLiteral("Name"), first, 250);
    addColumn(QStringLiteral("Оборот"), QStringLiteral("TotalS"), first);
    addColumn(QStringLiteral("Разница"), QStringLiteral("Delta"), first);
    addColumn(QStringLiteral("Кол-во"), QStringLiteral("AmountOper2"), first);
    // Both field lists keep the order average cost, cost sum, profit, profitability, because the
    // captions below are matched to them by position: fields[2] is RealWareProff in the first band
    // and Prj_WareProff in the second, both under "Прибыль".
    for (const auto& [band, fields] :
         {std::pair{QStringLiteral("По складу"), QStringList{"AvgInv", "InvSumm", "RealWareProff", "Rent"}},
          std::pair{QStringLiteral("По заказам"),
                    QStringList{"AvgInv_Prj", "Prj_Inv", "Prj_WareProff", "Prj_Rent"}}}) {
        const int b = t.addBand(band);
        addColumn(QStringLiteral("Ср. с/с"), fields[0], b);
        addColumn(QStringLiteral("Сумма себест."), fields[1], b);
        addColumn(QStringLiteral("Прибыль"), fields[2], b);
        addColumn(QStringLiteral("Рентаб (%)"), fields[3], b);
    }
    addHiddenColumns({"ID", "id_Ctg_Goods", "id_BaseCtg_Goods", "id_Goods"});
    // Looked up after addHiddenColumns, which adds id_Goods. The hook keeps the index by value, so
    // it would go stale if the columns were rebuilt in another order.
    const int wareCol = t.columnByField(QStringLiteral("id_Goods"));
    const QIcon wareIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon otherIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    t.setRowPictureHook(
        [=](const ravel::TreeListNode* n) { return n->value(wareCol).isNull() ? otherIcon : wareIcon; });
}

void TInv_Prft::ApplyColumnSettings() {
    for (const PrftPair& p : prftPairs) {
        const bool on = settingChecked(p.item);
        for (const char* f : {p.warehouse, p.orders})
            dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QLatin1String(f)), on);
    }
}

// A ware or category whose difference is empty (no order) or negative is red all along, selected or not.
void TInv_Prft::cellLook(const ravel::TreeListNode* node, int, bool, ravel::TreeListCellLook& look) const {
    if (TreeRptRules::redDelta(nodeValue(node, QStringLiteral("Delta"))))
        look.background = QColor(255, 0, 0);
}

void ShowInvPrft(const Value& business) {
    showTreeRptWindow<TInv_Prft>([&](TInv_Prft& w) {
        // The columns get their visibility before the rows are loaded.
        w.ApplyColumnSettings();
        w.LoadReport(business);
    });
}

#include "moc_TInv_Prft.cpp"
