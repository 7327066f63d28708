/*
 * Shows the operation templates of one condition, filtered by name, on top of the shared list
 * frame that supplies the grid, the toolbar and the common actions. LoadCondition stores the
 * condition and the business, which reopen and openEditor then read. Sorting and editing go to
 * separate dialogs, deletion to m_lists.
 */
#include "autoposting/templates/TfAPListOper.h"

#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/TAPOper.h"
#include "autoposting/templates/TAPOperSort.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

using namespace ravel;

TfAPListOper::TfAPListOper(QWidget* parent)
    : TApListFrame(parent, QStringLiteral("TfAPListOper"), QStringLiteral("id_ObjItem")) {
    m_lists.bindTemplates(*cds);
    FilterLabel->setText(aptext::CondFilterLabel);
    DataGridColumn name;
    name.fieldName = QStringLiteral("OpName");
    name.title = QStringLiteral("Название");
    name.width = NameColumnWidth;
    grid->setColumns({name});
    m_oper.aSort = new QAction(QStringLiteral("Сортировать"), this);
    m_oper.aSort->setObjectName(QStringLiteral("aSort"));
    ToolBar->insertAction(m_actions.aRefresh, m_oper.aSort);
    ToolBar->insertSeparator(m_actions.aRefresh);
    connectGuarded(m_oper.aSort, &QAction::triggered, this, [this] { SortExecute(); });
    LoadState();
    // m_condition is still 0 here, so this leaves the add action disabled.
    updateActions();
}

void TfAPListOper::LoadCondition(qint64 condition, qint64 business) {
    // Both fields are set before reopen, which passes m_condition on to open the list.
    m_condition = condition;
    m_business = business;
    reopen();
    afterOpen();
}

void TfAPListOper::reopen() {
    m_lists.openTemplates(*cds, m_condition);
    applyFilter();
}

void TfAPListOper::updateActions() {
    m_actions.aAdd->setEnabled(m_condition > 0);
    // Also sets the sort action, which depends on the list having rows rather than on the
    // condition.
    currentRowChanged();
}

void TfAPListOper::currentRowChanged() {
    TApListFrame::currentRowChanged();
    m_oper.aSort->setEnabled(!listEmpty());
}

void TfAPListOper::SortExecute() {
    if (ShowAPOperSort(m_condition))
        Refresh();
}

void TfAPListOper::openEditor(qint64 id, bool copy) {
    // A negative id stands for a new template, which needs a condition to belong to; an existing
    // id opens even while m_condition is 0.
    if (id < 0 && m_condition <= 0)
        return;
    EditAPOper(this, id, m_condition, m_business, copy);
}

int TfAPListOper::removeRows(const QVector<Value>& ids) {
    return m_lists.removeTemplates(ids);
}

QString TfAPListOper::notDeletedText(int kept) const {
    return aptext::ItemNotDeleted.arg(kept);
}

// The template list names what it deletes: asked about a condition, a user feared for the condition.
QString TfAPListOper::askDeleteOne() const {
    return aptext::ItemAskDeleteOne;
}

QString TfAPListOper::askDeleteMany() const {
    return aptext::ItemAskDeleteMany;
}

#include "moc_TfAPListOper.cpp"
