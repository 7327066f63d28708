#include "catalogs/admin/TReplicatorsFrame.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QLabel>

using namespace ravel;

TReplicatorsFrame::TReplicatorsFrame(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TReplicatorsFrame"), QStringLiteral("id_Replicator")) {
    FilterLabel->setText(QStringLiteral("Имя:"));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({aAdd, aEdit, aDel, aRefresh});
    cds->setProvider(DM->rsCA, names::provider::dsReplicators);
    cds->setParam(QStringLiteral("id_Business"), QStringLiteral("-1"));
    grid->setColumns({CatalogColumn("Name", "Имя"), CatalogColumn("ShortName", "Кратк. имя"),
                      CatalogColumn("Login", "Логин"), CatalogColumn("DelPeriod", "Период очистки базы, дн.")});
}

void TReplicatorsFrame::Init(const Value& business) {
    if (readOnly()) {
        aAdd->setEnabled(false);
        aDel->setEnabled(false);
    }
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
    RefreshAndLocate(id);
}

void TReplicatorsFrame::DelExecute() {
    if (!ConfirmDeleteRecord())
        return;
    QVector<Value> args{2, currentId()};
    args.resize(8);
    AdminCallDone(DM->rsCA->call(names::method::SetReplicatorDetail, args), TxtDeleteRefused);
    Refresh();
}
