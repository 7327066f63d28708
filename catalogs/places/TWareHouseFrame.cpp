/*
 * Shows the warehouses in the shared grouped list and adds one action, the stock movement of the
 * current warehouse. The texts and the kind go to the base constructor together with the group
 * tree; the columns, menu and saved state are set up here afterwards. The movement view is reached
 * through the ShowMovWH opener, which may be unset, so both the action's state and its handler
 * test it.
 */
#include "catalogs/places/TWareHouseFrame.h"

#include "catalogs/places/TfWHGroup.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "core/Openers.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QLabel>

using namespace ravel;

namespace {

TGroupedListFrame::Kind warehousesKind() {
    return {QStringLiteral("TWareHouseFrame"),
            &PlaceKind::wareHouses(),
            QStringLiteral("Удалить склад?"),
            QStringLiteral(" складов?"),
            QStringLiteral("Всего складов: "),
            QStringLiteral("Склады"),
            false};
}

} // namespace

TWareHouseFrame::TWareHouseFrame(QWidget* parent)
    : TGroupedListFrame(parent, new TfWHGroup, warehousesKind()) {
    // The cast relies on the base keeping in tree the TfWHGroup passed to it above.
    fWHGroup1 = static_cast<TfWHGroup*>(tree);
    setListColumns({{"Name", "Наименование"}, {"GroupName", "Группа"}, {"BusinessName", "Бизнес"}});
    aWHMow = new QAction(QStringLiteral("Движение по складу"), this);
    aWHMow->setObjectName(QStringLiteral("aWHMow"));
    aWHMow->setEnabled(false);
    connectGuarded(aWHMow, &QAction::triggered, this, &TWareHouseFrame::WHMowExecute);
    assembleMenu({m_actions.aAdd, m_actions.aDel, groupedActions().aExcelExp, aWHMow, nullptr,
                  groupedActions().aSelAll, groupedActions().aSetGrp, nullptr, m_actions.aEdit});
    LoadState();
    // A virtual call made in the base constructor cannot reach this class's override, so the state
    // of aWHMow is worked out here.
    updateActions();
}

bool TWareHouseFrame::openDetails(Value& id, bool adding, const Value& group) {
    // The tree's group matters only to a new warehouse; an existing one is opened with -1 in its
    // place.
    return EditWareHouseDetails(id, readOnly(), m_business, adding ? group : Value(-1));
}

void TWareHouseFrame::updateActions() {
    TGroupedListFrame::updateActions();
    // aWHMow is null until the constructor creates it, so an earlier call has to skip it.
    if (aWHMow)
        aWHMow->setEnabled(!listEmpty() && bool(Openers::get().ShowMovWH));
}

void TWareHouseFrame::WHMowExecute() {
    // The method is public and can be called without the action, so it repeats the test that
    // enables the action.
    if (listEmpty() || !Openers::get().ShowMovWH)
        return;
    TParamBlnc p;
    InitParamBlnc(p);
    // Set after InitParamBlnc, so that the initial values cannot overwrite the chosen warehouse.
    p.id_Warehouse = currentId();
    Openers::get().ShowMovWH(p, true);
}

#include "moc_TWareHouseFrame.cpp"
