/*
 * Lists the auto-posting conditions of one business in a list frame, with the query and deletion
 * work passed to m_lists. Load stores the business id before reopening, because reopen,
 * updateActions and openEditor all read it from m_business. The remaining overrides supply the
 * deletion texts from aptext and send adding, copying and editing to EditAPCond.
 */
#include "autoposting/conditions/TfAPList.h"

#include "autoposting/conditions/TAPCond.h"
#include "autoposting/model/ApCondModel.h"
#include "autoposting/model/ApTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QLabel>

using namespace ravel;

TfAPList::TfAPList(QWidget* parent)
    : TApListFrame(parent, QStringLiteral("TfAPList"), QStringLiteral("id_AP_Obj")) {
    m_lists.bindConditions(*cds);
    FilterLabel->setText(aptext::CondFilterLabel);
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"Name", "Название"},
                   {"OperVidName", "Вид"},
                   {"OperType", "Приход/Расход"},
                   {"DateCreateAP", "Дата создания"},
                   {"CreatorFIO", "Создал"}};
    QVector<DataGridColumn> grid_columns;
    for (const auto& c : columns) {
        DataGridColumn column;
        column.fieldName = QLatin1String(c.field);
        // The titles are Cyrillic literals and need fromUtf8, while the field names are plain
        // ASCII, so QLatin1String is enough for them.
        column.title = QString::fromUtf8(c.title);
        // A name read whole, not cut after a word (the field's own width is that of a few letters).
        if (column.fieldName == QLatin1String("Name"))
            column.width = NameColumnWidth;
        // Wide enough for the longest kind, not cut at the few letters of the field.
        if (column.fieldName == QLatin1String("OperVidName"))
            column.width = fontMetrics().horizontalAdvance(apchoices::kinds().last().text) +
                           2 * fontMetrics().averageCharWidth();
        grid_columns.append(column);
    }
    grid->setColumns(grid_columns);
    LoadState();
    // m_business is still -1 at this point, so aAdd starts out disabled.
    updateActions();
}

void TfAPList::Load(qint64 business) {
    m_business = business;
    reopen();
    afterOpen();
}

void TfAPList::reopen() {
    m_lists.openConditions(*cds, m_business);
    applyFilter();
}

void TfAPList::updateActions() {
    m_actions.aAdd->setEnabled(m_business >= 0);
    currentRowChanged();
}

void TfAPList::openEditor(qint64 id, bool copy) {
    // A negative id means a new condition, which needs a business to belong to. With business -1,
    // id -1 stops here, while an existing id such as 7 still opens.
    if (id < 0 && m_business < 0)
        return;
    EditAPCond(this, id, m_business, copy);
}

int TfAPList::removeRows(const QVector<Value>& ids) {
    return m_lists.removeConditions(ids);
}

QString TfAPList::notDeletedText(int kept) const {
    return aptext::CondNotDeleted.arg(kept);
}

QString TfAPList::askDeleteOne() const {
    return aptext::CondAskDeleteOne;
}

QString TfAPList::askDeleteMany() const {
    return aptext::CondAskDeleteMany;
}

#include "moc_TfAPList.cpp"
