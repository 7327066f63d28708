/*
 * Shows a user group with its name and blocked mark, and under them its businesses beside the
 * rights held in the chosen one. LoadData reads the group and its businesses, and LoadRights then
 * fills the function list and the two permit lists; it runs again whenever another business
 * becomes current or the rights dialog has saved. The rights are only displayed here: SaveData
 * sends the name and the mark, while changes to the rights go through the separate dialog.
 */
#include "catalogs/admin/TGroupDetailForm.h"

#include "catalogs/admin/TfObjList.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TGroupDetailForm::TGroupDetailForm(QWidget* parent) : TDetailForm(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TGroupDetailForm"));
    resize(640, 480);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(50);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Заблокировано:"), this);
    DisabledCheckBox->setObjectName(QStringLiteral("DisabledCheckBox"));
    fields->addRow(QStringLiteral("Название группы:"), NameEdit);
    fields->addRow(DisabledCheckBox);
    addRequired(NameEdit, QStringLiteral("Наименование"));

    cdsBsn = new ClientDataSet(this);
    cdsRights = new ClientDataSet(this);
    cdsPermits = new ClientDataSet(this);
    auto* rights = new QGroupBox(QStringLiteral("Права группы"), this);
    auto* rl = new QVBoxLayout(rights);
    auto* toolBar = new QToolBar(rights);
    m_actions.aEditRights = toolBar->addAction(QStringLiteral("Редактировать"));
    m_actions.aEditRights->setObjectName(QStringLiteral("aEditRights"));
    rl->addWidget(toolBar);
    auto* panes = new QHBoxLayout;
    gridBsn = new DataGrid(rights);
    gridBsn->setObjectName(QStringLiteral("gridBsn"));
    gridBsn->setReadOnly(true);
    gridBsn->setDataSet(cdsBsn);
    gridBsn->setColumns({CatalogColumn("Name", "Бизнес")});
    PageControl1 = new QTabWidget(rights);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    gridRights = new DataGrid(PageControl1);
    gridRights->setObjectName(QStringLiteral("gridRights"));
    gridRights->setReadOnly(true);
    gridRights->setDataSet(cdsRights);
    gridRights->setColumns({CatalogColumn("FuncName", "Функция")});
    fObjListAcc = new TfObjList(PageControl1);
    fObjListAcc->setObjectName(QStringLiteral("fObjListAcc"));
    fObjListCA = new TfObjList(PageControl1);
    fObjListCA->setObjectName(QStringLiteral("fObjListCA"));
    // Here the lists only show the permits: no tool bar, no pop-up menu, no double click.
    for (TfObjList* list : {fObjListAcc, fObjListCA})
        list->setViewOnly();
    // LoadData addresses the tabs by number, so this order matters: 0 functions, 1 accounts, 2
    // counterparties.
    PageControl1->addTab(gridRights, QStringLiteral("Доступные функции"));
    PageControl1->addTab(fObjListAcc, QStringLiteral("Счета"));
    PageControl1->addTab(fObjListCA, QStringLiteral("Контрагенты"));
    panes->addWidget(gridBsn, 1);
    panes->addWidget(PageControl1, 2);
    rl->addLayout(panes, 1);
    bodyLayout()->insertWidget(1, rights, 1);

    connectGuarded(m_actions.aEditRights, &QAction::triggered, this, [this] { EditRightsExecute(); });
    // Activating a row does not pass through the action, so its enabled state has to be asked for
    // here. Otherwise a new group would get past the disabled button.
    connectGuarded(gridBsn, &DataGrid::rowActivated, this, [this](int) {
        if (m_actions.aEditRights->isEnabled())
            EditRightsExecute();
    });
    connectGuarded(gridBsn, &DataGrid::currentRowChanged, this, [this](int) { LoadRights(); });
}

// Null while the list is closed or empty. LoadRights passes that null on to the model, and
// EditRightsExecute stops at it.
Value TGroupDetailForm::currentBusiness() const {
    if (!cdsBsn->active() || cdsBsn->isEmpty())
        return Value();
    return cdsBsn->fieldByName(QStringLiteral("id_business"))->value();
}

void TGroupDetailForm::LoadData() {
    // The setting decides whether permits take part at all. With 0 both permit tabs are visible
    // and LoadRights fills them; with 1 they are hidden and LoadRights returns after the
    // functions.
    const bool permits = DM->settings.DefB_APN < 1;
    PageControl1->setTabVisible(1, permits);
    PageControl1->setTabVisible(2, permits);
    PageControl1->setCurrentIndex(0);
    const bool existing = id.toInt() != -1;
    // Rights are edited under the group's key, which a new group does not have until it is saved.
    m_actions.aEditRights->setEnabled(existing);
    if (existing) {
        const GroupRecord r = m_model.load(id);
        NameEdit->setText(r.name);
        DisabledCheckBox->setChecked(r.disabled);
    }
    // The businesses must be open before the rights are read, because LoadRights takes the
    // business from their current row.
    m_model.openBusinesses(*cdsBsn);
    LoadRights();
}

void TGroupDetailForm::LoadRights() {
    const Value business = currentBusiness();
    const int group = static_cast<int>(id.toInt());
    m_model.openRights(*cdsRights, group, business);
    if (DM->settings.DefB_APN > 0)
        return;
    // Both lists are set up anew before the permits are added, so that they match the business now
    // chosen.
    for (TfObjList* list : {fObjListAcc, fObjListCA})
        list->Init(0, -1, PermitListMax, false);
    fObjListAcc->Init(AccKinds, business, PermitListMax, false);
    fObjListCA->Init(CAKinds, business, PermitListMax, false);
    // The permits arrive as one mixed sequence of kind and object. The kind picks the list: one
    // that IsAccountKind accepts goes to the accounts, any other to the counterparties.
    for (const auto& [kind, objectId] : m_model.openPermits(*cdsPermits, group, business))
        (IsAccountKind(kind) ? fObjListAcc : fObjListCA)->AddObject(kind, objectId);
}

// Does nothing without a current business or for an unsaved group, as the dialog needs both keys.
// If the dialog reports no save, the rights on screen stay as they are.
void TGroupDetailForm::EditRightsExecute() {
    const Value business = currentBusiness();
    if (business.isNull() || id.toInt() == -1)
        return;
    if (EditGroupRights(static_cast<int>(id.toInt()), static_cast<int>(business.toInt())))
        LoadRights();
}

bool TGroupDetailForm::SaveData() {
    const Value saved = m_model.save(id, {NameEdit->text(), DisabledCheckBox->isChecked()});
    // A null key means the save failed; id is then left alone, so a new group remains new and can
    // be tried again.
    if (saved.isNull()) {
        DialogService::error(TxtSaveFailed);
        return false;
    }
    id = saved;
    return true;
}

#include "moc_TGroupDetailForm.cpp"
