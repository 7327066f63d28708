/*
 * Lists the replicators in a catalog frame and hands adding and editing to a detail form, deleting
 * to ReplicatorModel. The constructor binds the data set and the columns; Init then sets the
 * parameter, opens the data set and restores the state. After a change the list is read again and,
 * where there is an id, positioned on it.
 */
#include "catalogs/admin/TReplicatorsFrame.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QLabel>

using namespace ravel;

TReplicatorsFrame::TReplicatorsFrame(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TReplicatorsFrame"), QStringLiteral("id_Replicator")),
      m_model(*DM) {
    FilterLabel->setText(QStringLiteral("Имя:"));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({m_actions.aAdd, m_actions.aEdit, m_actions.aDel, m_actions.aRefresh});
    m_model.bindList(*cds);
    grid->setColumns({CatalogColumn("Name", "Имя"), CatalogColumn("ShortName", "Кратк. имя"),
                      CatalogColumn("Login", "Логин"),
                      CatalogColumn("DelPeriod", "Период очистки базы, дн.")});
}

void TReplicatorsFrame::Init(const Value& business) {
    // Editing stays enabled in a read-only frame, because EditExecute passes the read-only state
    // on to the form.
    if (readOnly()) {
        m_actions.aAdd->setEnabled(false);
        m_actions.aDel->setEnabled(false);
    }
    // The parameter is set while the data set is closed, so that open() reads with the new value.
    cds->close();
    if (!business.isNull())
        cds->setParam(QStringLiteral("id_Business"), business.toString());
    cds->open();
    LoadState();
    afterOpen();
}

void TReplicatorsFrame::AddExecute() {
    Value id = -1;
    if (EditReplicatorDetails(id, readOnly(), -1))
        RefreshAndLocate(id);
}

void TReplicatorsFrame::EditExecute() {
    Value id = currentId();
    EditReplicatorDetails(id, readOnly(), -1);
    // The list is read again whatever the edit returned, unlike after an add.
    RefreshAndLocate(id);
}

void TReplicatorsFrame::DelExecute() {
    if (!ConfirmDeleteRecord())
        return;
    if (!m_model.remove(currentId()))
        DialogService::error(TxtDeleteRefused);
    // Refreshes after a refused delete as well, so the list shows what is really stored.
    Refresh();
}

#include "moc_TReplicatorsFrame.cpp"
