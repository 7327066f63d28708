/*
 * Shows the constants of one business in a grid and lets the user add, edit, delete, export and
 * copy them. Load keeps the business id that reopening, adding, saving and exporting use later.
 * Adding and editing meet in edit, which asks for the name and value, saves through m_model and
 * then refreshes the list on the saved row. The actions are connected through connectGuarded, and
 * their enabled state follows the business and whether the list is empty.
 */
#include "autoposting/constants/TfCnstItem.h"

#include "autoposting/ApRowRemoval.h"
#include "autoposting/model/ApTexts.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/input/InputBoxes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>

using namespace ravel;

namespace {
const QString CnstKeyField = QStringLiteral("id_CnstItem");
} // namespace

// The model is built on the object DM points to, so DM must be set before a frame is created.
TfCnstItem::TfCnstItem(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TfCnstItem"), CnstKeyField), m_model(*DM) {
    m_model.bindList(*cds);
    FilterLabel->setText(aptext::CnstFilterLabel);
    QVector<DataGridColumn> columns(2);
    columns[0].fieldName = QStringLiteral("Name");
    columns[0].title = QStringLiteral("Название");
    columns[1].fieldName = QStringLiteral("Val");
    columns[1].title = QStringLiteral("Значение");
    columns[1].displayFormat = QStringLiteral("0.0000");
    grid->setColumns(columns);
    grid->setMultiSelect(true);

    m_cnst.aExcelExp = namedAction(this, "aExcelExp", QStringLiteral("Экспорт в Excel"));
    m_cnst.aSelAll = namedAction(this, "aSelAll", QStringLiteral("Выделить все"));
    m_cnst.aSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+A works while the focus is in the frame or one of its children, which also requires the
    // action to be added to the frame itself.
    m_cnst.aSelAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_cnst.aSelAll);
    m_cnst.aCopyValue = namedAction(this, "aCopyValue", QStringLiteral("Копировать значение"));
    connectGuarded(m_cnst.aExcelExp, &QAction::triggered, this, [this] { ExportExecute(); });
    connectGuarded(m_cnst.aSelAll, &QAction::triggered, this, [this] { grid->selectAllRows(); });
    connectGuarded(m_cnst.aCopyValue, &QAction::triggered, this, [this] { CopyValueExecute(); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The order of this list is the order of the grid's context menu.
    grid->addActions({m_actions.aAdd, m_actions.aDel, m_cnst.aExcelExp, m_cnst.aSelAll, separator,
                      m_cnst.aCopyValue, m_actions.aEdit});
    LoadState();
    updateActions();
}

void TfCnstItem::Load(qint64 business) {
    m_business = business;
    reopen();
    afterOpen();
}

bool TfCnstItem::locate(qint64 id) {
    // The active check comes first, so a list that is not open answers false without a search.
    return cds->active() && cds->locate(CnstKeyField, Value(id));
}

void TfCnstItem::reopen() {
    m_model.openList(*cds, m_business);
    applyFilter();
}

void TfCnstItem::updateActions() {
    // Business 0 cannot add here, unlike in the conditions list, where 0 is enough.
    m_actions.aAdd->setEnabled(m_business > 0);
    currentRowChanged();
}

void TfCnstItem::currentRowChanged() {
    const bool any = !listEmpty();
    m_actions.aEdit->setEnabled(any);
    m_actions.aDel->setEnabled(any);
    m_cnst.aExcelExp->setEnabled(any);
}

// name and value are taken by value, so typing in the input box works on copies and cancelling
// leaves the row as it was.
void TfCnstItem::edit(const Value& id, QString name, double value) {
    if (!InputBoxAP(aptext::CnstNewCaption, name, value))
        return;
    const Value saved = m_model.save(id, name, value, m_business);
    // A null key means the save failed: the user is warned and the list is not refreshed.
    // Otherwise the returned key finds the row, which matters for a new constant, whose id went in
    // as -1.
    if (saved.isNull()) {
        DialogService::warning(aptext::CnstNotSaved, {}, this);
        return;
    }
    RefreshAndLocate(saved);
}

void TfCnstItem::AddExecute() {
    // The business is checked again because this public method can be called without going through
    // the action.
    if (m_business > 0)
        edit(Value(-1), QString(), 0);
}

void TfCnstItem::EditExecute() {
    const Value id = currentId();
    if (id.isNull())
        return;
    edit(id, currentName(), cds->fieldByName(QStringLiteral("Val"))->value().toDouble());
}

void TfCnstItem::DelExecute() {
    // The removal helper gets both questions, the model call that deletes the keys and the text
    // for rows that were kept, along with the current key and the selected ones.
    ApRowRemoval{aptext::CnstAskDeleteOne, aptext::CnstAskDeleteMany,
                 [this](const QVector<Value>& ids) { return m_model.remove(ids); },
                 [](int kept) { return aptext::CnstNotDeleted.arg(kept); }}
        .run(*this, currentId(), grid->selectedKeys());
}

void TfCnstItem::ExportExecute() {
    QString name;
    DM->GetBsnName(Value(m_business), name);
    ExportRxGridToExcel(*grid, aptext::CnstExportTitle + name);
}

void TfCnstItem::CopyValueExecute() {
    QString text;
    const int column = grid->currentColumn();
    // With an empty list or no valid current column the text stays empty, and the clipboard is set
    // to that empty text. Otherwise the cell is copied in its column's display format, so Val
    // follows the grid's 0.0000 pattern.
    if (!listEmpty() && column >= 0 && column < grid->columnCount())
        if (Field* f = grid->columnField(column))
            text = DisplayFormat::formatValue(f->value(), grid->column(column).displayFormat);
    QApplication::clipboard()->setText(text);
}

#include "moc_TfCnstItem.cpp"
