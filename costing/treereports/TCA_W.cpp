/*
 * Sets up the shipments tree by counterparty on top of the month columns of MonthRptWindow.
 * Whether id_ContrAgent is null tells a group row from a counterparty row, and the pictures, the
 * shading and the settlements command all go by it. ShowCA_W opens the window and loads it for a
 * business; showBalance passes the current counterparty and the period shown on to the settlements
 * window.
 */
#include "costing/treereports/TCA_W.h"

#include "core/Openers.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QStyle>

using ravel::connectGuarded;
using ravel::Value;

namespace {

TreeRptWindow::Parts caParts() {
    TreeRptWindow::Parts p;
    p.onlyNotZero = true;
    p.grouping = true;
    p.counterparties = true;
    p.wares = true;
    // The settings items come from the same list that BuildMonthColumns checks, so each item
    // switches one kind of column in all the months.
    for (const MonthColumnKind& k : TreeRptRules::monthColumnKinds())
        p.settings.append({k.item, k.itemCaption});
    return p;
}

// A sub-group below the top: blue 224, green 226, red 228.
const QColor caSubGroupColour(228, 226, 224);

} // namespace

TCA_W::TCA_W(QWidget* parent) : MonthRptWindow(TreeRptKind::CA_W, caParts(), parent) {
    // Created before finishSetUp because updateRecordCommands uses the pointer without a check.
    m_caActions.aBalance = ravel::namedAction(this, "aBalance", QStringLiteral("Взаиморасчеты"));
    addRecordCommand(m_caActions.aBalance);
    connectGuarded(m_caActions.aBalance, &QAction::triggered, this, &TCA_W::showBalance);
    finishSetUp();
    const QIcon caIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon groupIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    dxDBTreeList1->setRowPictureHook([=](const ravel::TreeListNode* n) {
        // Top rows carry no picture; below them a row without a counterparty gets the folder and a
        // counterparty the file icon.
        if (!n->parent())
            return QIcon();
        return nodeValue(n, QStringLiteral("id_ContrAgent")).isNull() ? groupIcon : caIcon;
    });
}

QVector<MonthRptWindow::FixedColumn> TCA_W::fixedColumns() const {
    return {{QStringLiteral("Название"), QStringLiteral("Name"), 250},
            {QStringLiteral("Начало работы"), QStringLiteral("DateFirstOper"), 90},
            {QStringLiteral("Кол-во за период"), QStringLiteral("S_ByPeriod")},
            {QStringLiteral("Ср. кол-во за месяц"), QStringLiteral("AvgTotal")},
            {QStringLiteral("Ср. кол-во с начала работы"), QStringLiteral("AvgYear")},
            {QStringLiteral("Сумма за период"), QStringLiteral("SSS")}};
}

QStringList TCA_W::hiddenColumns() const {
    return {"id_ContrAgent", "id_CAGroup", "ID", "id_CAGroup2"};
}

// While grouped, a sub-group below the top is shaded; ungrouped rows stand plain.
void TCA_W::cellLook(const ravel::TreeListNode* node, int, bool selected,
                     ravel::TreeListCellLook& look) const {
    // A selected row is left out so that its selection colour stays visible.
    if (grouped() && node->parent() && !selected && nodeValue(node, QStringLiteral("id_ContrAgent")).isNull())
        look.background = caSubGroupColour;
}

void TCA_W::updateRecordCommands() {
    m_caActions.aBalance->setEnabled(!currentValue(QStringLiteral("id_ContrAgent")).isNull());
}

void TCA_W::showBalance() {
    const Value ca = currentValue(QStringLiteral("id_ContrAgent"));
    // The opener is tested here, as updateRecordCommands enables the action by the counterparty
    // alone.
    if (ca.isNull() || !Openers::get().ShowBalance)
        return;
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = Value(ca.toInt());
    p.DateFrom = Value(ravel::DateTime::fromQDate(dateFrom()));
    // Runs to the end of the last day: for a period of 1 to 31 March, operations during 31 March
    // still count.
    p.DateTo = Value(ravel::DateTime::fromQDate(dateTo()).dayEnd());
    Openers::get().ShowBalance(p);
}

void ShowCA_W(const Value& business) {
    showTreeRptWindow<TCA_W>([&](TCA_W& w) { w.LoadReport(business); });
}

#include "moc_TCA_W.cpp"
