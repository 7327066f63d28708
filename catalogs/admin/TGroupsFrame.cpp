/*
 * Shows the user groups with the users of the current one underneath. A change of the current row
 * or of the list leads to ShowGroupUsers, which points the nested users frame at the group.
 * Deletion relies on that link, since it looks at the nested list to decide whether the group is
 * empty. The height of the upper pane is restored in Init and written back on destruction.
 */
#include "catalogs/admin/TGroupsFrame.h"

#include "catalogs/admin/TUsersFrame.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/TDM.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const QString SplitterValue = QStringLiteral("Splitter1_Top");

} // namespace

TGroupsFrame::TGroupsFrame(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TGroupsFrame"), QStringLiteral("id_Group")), m_model(*DM) {
    FilterLabel->setText(QStringLiteral("Группа:"));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({m_actions.aAdd, m_actions.aEdit, m_actions.aDel, m_actions.aRefresh});
    m_model.bindList(*cds);
    grid->setColumns({CatalogColumn("Name", "Группа")});

    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The inherited grid moves from the panel's layout into the splitter, and the splitter takes
    // its place in the layout.
    panelLayout()->removeWidget(grid);
    Splitter1->addWidget(grid);
    UsersFrame1 = new TUsersFrame(Splitter1);
    UsersFrame1->setObjectName(QStringLiteral("UsersFrame1"));
    Splitter1->addWidget(UsersFrame1);
    panelLayout()->addWidget(Splitter1, 1);
    UsersFrame1->actions().aAdd->setVisible(false);
    UsersFrame1->setColumnVisible(AdminText, false);
    UsersFrame1->rows().setParam(QStringLiteral("CallType"), 2);
    connectGuarded(this, &TCatalogFrame::listChanged, this, [this] { ShowGroupUsers(); });
}

// The key is set in Init, so a frame that was never initialised does not overwrite the stored
// height. The splitter can still be asked here because child widgets are destroyed later, by the
// base class.
TGroupsFrame::~TGroupsFrame() {
    if (m_splitterKey.isEmpty() || Splitter1->sizes().isEmpty())
        return;
    WriteRegVariant(Splitter1->sizes().first(), m_splitterKey, SplitterValue);
}

void TGroupsFrame::Init() {
    if (readOnly()) {
        m_actions.aAdd->setEnabled(false);
        m_actions.aDel->setEnabled(false);
    }
    cds->close();
    cds->open();
    LoadState();
    m_splitterKey = layoutKey();
    if (!m_splitterKey.isEmpty()) {
        Value top;
        ReadRegVariant(top, m_splitterKey, SplitterValue);
        // With no stored height the splitter keeps its own division.
        if (!top.isNull())
            RestorePaneSize(Splitter1, 0, top.toInt());
    }
    afterOpen();
}

// The read-only state is handed on each time, before the users are listed, so both lists follow
// the same mode.
void TGroupsFrame::ShowGroupUsers() {
    const Value group = currentId();
    UsersFrame1->rows().setParam(QStringLiteral("CallType"), 2);
    // No group: the group -1 lists nobody.
    UsersFrame1->rows().setParam(QStringLiteral("Id_Group"), -1);
    UsersFrame1->setReadOnly(readOnly());
    UsersFrame1->Init(group.isNull() ? -1 : static_cast<int>(group.toInt()));
}

void TGroupsFrame::currentRowChanged() {
    updateActions();
    ShowGroupUsers();
}

void TGroupsFrame::AddExecute() {
    // -1 opens the dialog for a new group; after saving, the variable holds the key by which the
    // new row is located.
    Value id = -1;
    if (EditGroupDetails(id, false))
        RefreshAndLocate(id);
}

void TGroupsFrame::EditExecute() {
    Value id = currentId();
    if (EditGroupDetails(id, readOnly()))
        RefreshAndLocate(id);
}

void TGroupsFrame::DelExecute() {
    // Users still in the group stop the deletion before any confirmation is asked.
    if (!UsersFrame1->listEmpty()) {
        DialogService::information(QStringLiteral("В группе существуют неудаленные пользователи.\n\r"
                                                  "Группу можно удалить только после их удаления!"),
                                   {}, this);
        return;
    }
    if (!ConfirmDeleteRecord())
        return;
    if (!m_model.remove(currentId()))
        DialogService::error(TxtDeleteRefused);
    // Runs after a refusal as well, so the list shows what the server really holds.
    Refresh();
}

#include "moc_TGroupsFrame.cpp"
