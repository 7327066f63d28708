/*
 * Shows the accrual groups of one business above the lines of the current group, edits both and
 * starts accrual runs. Choosing a business reopens the groups. currentRowChanged sets the group
 * actions and reopens the lines, which ends in lineChanged, so the actions of both levels follow
 * their rows. The editing commands open a dialog or ask for confirmation, change the data through
 * the model and then reload the list concerned.
 */
#include "autoposting/accruals/TfAPNList.h"

#include "autoposting/accruals/TAPNItem.h"
#include "autoposting/accruals/TAPNOper.h"
#include "autoposting/accruals/TAPNProp.h"
#include "autoposting/model/ApTexts.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {
const QString GroupKeyField = QStringLiteral("id_APN_Obj");
const QString LineKeyField = QStringLiteral("id_APN_AccList");
} // namespace

TfAPNList::TfAPNList(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TfAPNList"), GroupKeyField), m_model(*DM) {
    m_model.bindGroups(*cds);
    QVector<DataGridColumn> columns(3);
    columns[0].fieldName = QStringLiteral("NAme");
    columns[0].title = QStringLiteral("Название");
    columns[1].fieldName = QStringLiteral("DayNum");
    columns[1].title = QStringLiteral("Число");
    columns[2].fieldName = QStringLiteral("WDate");
    columns[2].title = QStringLiteral("Начислено последний раз");
    columns[2].displayFormat = DisplayFormat::DateShape;
    grid->setColumns(columns);

    m_lines.aDoIt = namedAction(this, "aDoIt", QStringLiteral("Начислить"));
    m_lines.aDoAll = namedAction(this, "aDoAll", QStringLiteral("Начислить все"));
    ToolBar->addSeparator();
    ToolBar->addAction(m_lines.aDoIt);
    ToolBar->addSeparator();
    ToolBar->addAction(m_lines.aDoAll);
    connectGuarded(m_lines.aDoIt, &QAction::triggered, this, [this] { DoItExecute(false); });
    connectGuarded(m_lines.aDoAll, &QAction::triggered, this, [this] { DoItExecute(true); });

    // The groups above, the lines of the current group below.
    auto* split = new QSplitter(Qt::Vertical, Panel1);
    split->setObjectName(QStringLiteral("Splitter2"));
    // The base frame has already put the grid into its panel layout. It is taken out first so that
    // the splitter, added to the same layout further down, is what places it.
    panelLayout()->removeWidget(grid);
    split->addWidget(grid);
    auto* linesPanel = new QWidget(split);
    auto* ll = new QVBoxLayout(linesPanel);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* linesBar = new QToolBar(linesPanel);
    linesBar->setObjectName(QStringLiteral("ToolBar2"));
    m_lines.aAddItem = namedAction(this, "aAddItem", QStringLiteral("Добавить"));
    m_lines.aEditItem = namedAction(this, "aEditItem", QStringLiteral("Редактировать"));
    m_lines.aCopyItem = namedAction(this, "aCopyItem", QStringLiteral("Копировать"));
    m_lines.aDelItem = namedAction(this, "aDelItem", QStringLiteral("Удалить"));
    linesBar->addActions({m_lines.aAddItem, m_lines.aEditItem, m_lines.aCopyItem, m_lines.aDelItem});
    ll->addWidget(linesBar);
    cdsAPMItem = new ClientDataSet(this);
    m_model.bindLines(*cdsAPMItem);
    gridLines = new DataGrid(linesPanel);
    gridLines->setObjectName(QStringLiteral("gridLines"));
    gridLines->setReadOnly(true);
    gridLines->setKeyField(LineKeyField);
    gridLines->setDataSet(cdsAPMItem);
    QVector<DataGridColumn> lineColumns(4);
    lineColumns[0].fieldName = QStringLiteral("AccName");
    lineColumns[0].title = QStringLiteral("Счет");
    lineColumns[1].fieldName = QStringLiteral("APrc");
    lineColumns[1].title = QStringLiteral("Процент");
    lineColumns[1].displayFormat = QStringLiteral("0.00");
    lineColumns[2].fieldName = QStringLiteral("ASumm");
    lineColumns[2].title = QStringLiteral("Сумма");
    lineColumns[2].displayFormat = QStringLiteral("### ### ##0.00");
    lineColumns[3].fieldName = QStringLiteral("CRNName");
    lineColumns[3].title = QStringLiteral("Валюта");
    gridLines->setColumns(lineColumns);
    ll->addWidget(gridLines, 1);
    split->addWidget(linesPanel);
    panelLayout()->addWidget(split, 1);
    connectGuarded(m_lines.aAddItem, &QAction::triggered, this, [this] { AddItemExecute(); });
    connectGuarded(m_lines.aEditItem, &QAction::triggered, this, [this] { EditItemExecute(false); });
    connectGuarded(m_lines.aCopyItem, &QAction::triggered, this, [this] { EditItemExecute(true); });
    connectGuarded(m_lines.aDelItem, &QAction::triggered, this, [this] { DelItemExecute(); });
    connectGuarded(gridLines, &DataGrid::currentRowChanged, this, [this](int) { lineChanged(); });
    // Activating a row does not pass through the toolbar button, so the state of the action is
    // checked here before the editor opens.
    connectGuarded(gridLines, &DataGrid::rowActivated, this, [this](int) {
        if (m_lines.aEditItem->isEnabled())
            EditItemExecute(false);
    });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    for (DataGrid* g : {grid, gridLines}) {
        g->setContextMenuPolicy(Qt::ActionsContextMenu);
        g->addActions({m_actions.aAdd, m_actions.aDel, separator, m_actions.aEdit});
    }
    LoadState();
    // m_business is still -1 here, so adding a group and the run over all groups start disabled.
    // The call goes on through currentRowChanged and reopenLines to lineChanged, which sets the
    // line actions too.
    updateActions();
}

void TfAPNList::setDoAllCaption(const QString& caption) {
    m_lines.aDoAll->setText(caption);
}

// The business is stored before reopen(), which reads it to open the groups.
void TfAPNList::SetBusiness(qint64 business) {
    m_business = business;
    reopen();
    afterOpen();
}

void TfAPNList::reopen() {
    m_model.openGroups(*cds, m_business);
    applyFilter();
}

void TfAPNList::updateActions() {
    // A business of 0 is enough to add a group but not to run them all: with 0 aAdd is on and
    // aDoAll off, with -1 both are off, with 5 both are on.
    m_actions.aAdd->setEnabled(m_business >= 0);
    // The run over every group accrues in one business: none chosen, nothing to run.
    m_lines.aDoAll->setEnabled(m_business > 0);
    currentRowChanged();
}

// Without a group there is nothing to edit, delete, run or attach a line to. The lines are
// reopened with Null because a line of the previous group has no place in the new list.
void TfAPNList::currentRowChanged() {
    const bool any = !listEmpty();
    m_actions.aEdit->setEnabled(any);
    m_actions.aDel->setEnabled(any);
    m_lines.aAddItem->setEnabled(any);
    m_lines.aDoIt->setEnabled(any);
    reopenLines(Value());
}

// Closes the old lines first, so an empty group list leaves the data set closed instead of showing
// lines of a group that is no longer there. lineChanged() is called on both paths, so the line
// actions are also turned off when nothing was opened.
void TfAPNList::reopenLines(const Value& locateId) {
    cdsAPMItem->close();
    if (!listEmpty()) {
        m_model.openLines(*cdsAPMItem, currentId());
        if (!locateId.isNull())
            cdsAPMItem->locate(LineKeyField, locateId);
    }
    lineChanged();
}

void TfAPNList::lineChanged() {
    // The set may be closed, as reopenLines leaves it when there is no group, so active() is
    // tested before the rows are.
    const bool any = cdsAPMItem->active() && !cdsAPMItem->isEmpty();
    m_lines.aEditItem->setEnabled(any);
    m_lines.aCopyItem->setEnabled(any);
    m_lines.aDelItem->setEnabled(any);
}

void TfAPNList::AddExecute() {
    // The dialog takes -1 as a new group and on OK replaces it with the stored id, which is the
    // row to go to after the refresh.
    Value id = -1;
    if (EditAPNProp(id, m_business))
        RefreshAndLocate(id);
}

void TfAPNList::EditExecute() {
    Value id = currentId();
    if (!id.isNull() && EditAPNProp(id, m_business))
        RefreshAndLocate(id);
}

void TfAPNList::DelExecute() {
    const Value id = currentId();
    if (id.isNull())
        return;
    if (DialogService::show(MessageKind::Confirmation, aptext::CapConfirmDelete, aptext::ApnAskDeleteGroup,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    bool removed = false;
    // The list is reloaded even when the delete throws, so it shows what is really stored before
    // the error travels on. A plain false is handled after the refresh, with a warning over the
    // reloaded rows.
    try {
        removed = m_model.removeGroup(id);
    } catch (...) {
        Refresh();
        throw;
    }
    Refresh();
    if (!removed)
        DialogService::warning(aptext::GroupNotDeleted, {}, this);
}

void TfAPNList::AddItemExecute() {
    // The line that was current before adding is remembered, and the list returns to it, not to
    // the new line. With no lines it is Null, and reopenLines then skips the lookup.
    const Value current = cdsAPMItem->active() && !cdsAPMItem->isEmpty()
                              ? cdsAPMItem->fieldByName(LineKeyField)->value()
                              : Value();
    Value id = -1;
    if (EditAPNItem(id, currentId(), m_business, false))
        reopenLines(current);
}

void TfAPNList::EditItemExecute(bool copy) {
    if (!cdsAPMItem->active() || cdsAPMItem->isEmpty())
        return;
    const Value current = cdsAPMItem->fieldByName(LineKeyField)->value();
    Value id = current;
    if (EditAPNItem(id, currentId(), m_business, copy))
        reopenLines(copy ? current : id);
}

void TfAPNList::DelItemExecute() {
    if (!cdsAPMItem->active() || cdsAPMItem->isEmpty())
        return;
    const Value id = cdsAPMItem->fieldByName(LineKeyField)->value();
    if (DialogService::show(MessageKind::Confirmation, aptext::CapConfirmDelete, aptext::ApnAskDeleteLine,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    bool removed = false;
    try {
        removed = m_model.removeLine(id);
    } catch (...) {
        reopenLines(id);
        throw;
    }
    reopenLines(id);
    if (!removed)
        DialogService::warning(aptext::LineNotDeleted, {}, this);
}

void TfAPNList::DoItExecute(bool all) {
    const Value group = currentId();
    // A single run needs a current group and a full run needs a business above 0. Otherwise the
    // command ends without a message, which also covers callers that do not go through the
    // disabled actions.
    if ((!all && group.isNull()) || (all && m_business <= 0))
        return;
    // Asked for here, a run the user may not make says so; the main window's timed run stays silent.
    DM->CheckRight(ravel::func::InterestAccrual, Value(m_business));
    // ShowAPNOper takes -1 as every group, so the current group is ignored in a full run.
    ShowAPNOper(this, all ? -1 : static_cast<int>(group.toInt()), m_business);
    // The run reports nothing back, so the list is refreshed whatever happened; the date of the
    // last accrual may have moved.
    Refresh();
}

#include "moc_TfAPNList.cpp"
