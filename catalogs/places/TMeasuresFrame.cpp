/*
 * Lists the measures of one business and runs their adding, editing and deleting. Load fixes the
 * business and reopens the list; the query also depends on baseMeasure, so the owner sets that
 * before calling Load. The command states come from the read-only flag, the current row and, for
 * adding, the business and base measure as well.
 */
#include "catalogs/places/TMeasuresFrame.h"

#include "catalogs/base/TfGroupTree.h"
#include "catalogs/places/TMeasureDetailForm.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>

using namespace ravel;

TMeasuresFrame::TMeasuresFrame(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TMeasuresFrame"), QStringLiteral("id_Measure")), m_model(*DM) {
    m_model.bindList(*cds);
    QVector<DataGridColumn> columns(3);
    columns[0].fieldName = QStringLiteral("Name");
    columns[0].title = QStringLiteral("Наименование");
    columns[1].fieldName = QStringLiteral("ShortName");
    columns[1].title = QStringLiteral("Краткое наименование");
    columns[2].fieldName = QStringLiteral("Koef");
    columns[2].title = QStringLiteral("Коэфф-т");
    columns[2].displayFormat = QStringLiteral("0.#######");
    grid->setColumns(columns);
    LoadState();
}

// The filter is applied again after each opening, so a reread list stays narrowed as before.
void TMeasuresFrame::reopen() {
    cds->close();
    m_model.openList(*cds, business, baseMeasure);
    applyFilter();
}

void TMeasuresFrame::Load(const Value& bsn) {
    // A Null business becomes the special id for measures of no business, so the member itself is
    // not left Null by this call.
    business = bsn.isNull() ? Value(names::id::MeasuresOfNoBusiness) : Value(bsn.toInt());
    if (readOnly()) {
        m_actions.aAdd->setEnabled(false);
        m_actions.aDel->setEnabled(false);
    }
    reopen();
    afterOpen();
    // Decided last, so it overrides whatever the opening did to the command. A writable frame with
    // business 5 and a base measure setting other than NoBaseMeasure can add; with business 0 it
    // cannot.
    m_actions.aAdd->setEnabled(!readOnly() && baseMeasure != names::id::NoBaseMeasure && business.toInt() > 0);
}

void TMeasuresFrame::currentRowChanged() {
    const bool editable = !listEmpty() && !readOnly();
    m_actions.aEdit->setEnabled(editable);
    m_actions.aDel->setEnabled(editable);
}

void TMeasuresFrame::AddExecute() {
    Value id = -1;
    if (EditMeasureDetails(id, readOnly(), baseMeasure, baseName, static_cast<int>(business.toInt())))
        RefreshAndLocate(id);
}

void TMeasuresFrame::EditExecute() {
    Value id = currentId();
    if (id.isNull())
        return;
    if (EditMeasureDetails(id, readOnly(), baseMeasure, baseName, static_cast<int>(business.toInt())))
        RefreshAndLocate(id);
    else
        cds->locate(keyField(), id);
}

void TMeasuresFrame::DelExecute() {
    const Value id = currentId();
    if (id.isNull())
        return;
    // Any answer but Yes, including closing the question, leaves the measure alone.
    if (DialogService::show(MessageKind::Confirmation, CapConfirmDelete, TxtAskDeleteRecord,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // The result is kept until after the refresh, so the warning appears over a list that already
    // shows the real state.
    const bool removed = m_model.remove(id);
    Refresh();
    // The server keeps a measure that wares still use; say so instead of leaving it silently in the list.
    if (!removed)
        DialogService::warning(TxtDeleteRefused, {}, this);
}

#include "moc_TMeasuresFrame.cpp"
