/*
 * Lists and maintains the named distributions of a business, formal or functional according to the
 * kind given to the constructor. The kind supplies the frame's class name, the key field, the
 * model's server side and the export title, so the rest of the code is shared. Load sets the
 * business that adding, renaming and exporting then use. Each change goes to the server through
 * the model first, and the list is read again afterwards.
 */
#include "catalogs/dictionaries/TfDistribDict.h"

#include "catalogs/base/TDetailForm.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/input/InputBoxes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>

using namespace ravel;

// The frames keep a reference to their kind, so these objects have to live as long as the program.
const DistribDictKind FormalDictKind{
    "TFormalDict", "TfFormalDict",        "Формальное распределение",
    "FormalDict",  DistribKind::formal(), "Формальные распределения бизнеса "};
const DistribDictKind FuncDictKind{"TFuncDict",
                                   "TfFuncDict",
                                   "Функциональное распределение",
                                   "FuncDict",
                                   DistribKind::functional(),
                                   "Функциональные распределения бизнеса "};

TfDistribDict::TfDistribDict(QWidget* parent, const DistribDictKind& kind)
    : TCatalogFrame(parent, QString::fromUtf8(kind.frameClass), kind.server.keyField), m_kind(kind),
      m_model(*DM, kind.server) {
    aExport = new QAction(QStringLiteral("Экспорт в Excel"), this);
    aExport->setObjectName(QStringLiteral("aExport"));
    aSelectAll = new QAction(QStringLiteral("Выделить все"), this);
    aSelectAll->setObjectName(QStringLiteral("aSelectAll"));
    aSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The grid's menu is made of its actions, in this order, because of the policy set above.
    grid->addActions({m_actions.aAdd, m_actions.aDel, aExport, aSelectAll, sep, m_actions.aEdit});
    grid->setMultiSelect(true);
    connectGuarded(aExport, &QAction::triggered, this, [this] { ExportExecute(); });
    connectGuarded(aSelectAll, &QAction::triggered, this, [this] { grid->selectAllRows(); });
    DataGridColumn name;
    name.fieldName = QStringLiteral("Name");
    name.title = QStringLiteral("Название");
    grid->setColumns({name});
    // The dataset gets its provider here once; Load only closes and opens it.
    m_model.bind(*cds);
}

void TfDistribDict::Load(const Value& business) {
    // A null business becomes -1, so the later tests need only compare with 0.
    m_business = business.isNull() ? Value(-1) : business;
    cds->close();
    m_model.open(*cds, m_business);
    applyFilter();
    LoadState();
    // Comes last, when the rows, the filter and the stored state are in place.
    afterOpen();
}

void TfDistribDict::updateActions() {
    const bool empty = listEmpty();
    // Adding needs a business but no rows; the other actions need a row.
    m_actions.aAdd->setEnabled(m_business.toInt() > 0);
    m_actions.aEdit->setEnabled(!empty);
    m_actions.aDel->setEnabled(!empty);
    aExport->setEnabled(!empty);
}

// A null id saves a new distribution, any other renames that one. A null answer means that the
// user cancelled.
Value TfDistribDict::askAndSave(const QString& caption, const QString& start, const Value& id) {
    // Declared outside the loop so that the typed text survives a refusal.
    Value name = start;
    while (InputBoxStr(this, caption, QStringLiteral("Название"), name)) {
        const Value saved = m_model.save(id, name.toString(), m_business);
        if (!saved.isNull())
            return saved;
        // The box comes back with what was typed, so that a refused name can be corrected.
        DialogService::error(m_model.nameTaken() ? TxtDistribNameTaken.arg(name.toString().trimmed())
                                                 : TxtSaveRefused,
                             {}, this);
    }
    return Value();
}

void TfDistribDict::AddExecute() {
    // Repeats the test behind the enabled state, as the method is public and can be called
    // directly.
    if (m_business.toInt() <= 0)
        return;
    const Value id = askAndSave(QStringLiteral("Новое распределения"), QString(), Value());
    if (!id.isNull())
        RefreshAndLocate(id);
}

void TfDistribDict::EditExecute() {
    const Value current = currentId();
    if (current.isNull())
        return;
    // The row is found again by the id it already had; the saved id only tells success from
    // cancel.
    if (!askAndSave(QStringLiteral("Название распределения"), currentName(), current).isNull())
        RefreshAndLocate(current);
}

void TfDistribDict::DelExecute() {
    if (listEmpty())
        return;
    // With nothing marked the command works on the current row. Three marked rows give a question
    // naming 3 and three ids; none gives the question without a number and the one current id.
    const QVector<Value> selected = grid->selectedKeys();
    const QString question = selected.isEmpty()
                                 ? QStringLiteral("Удалить распределение?")
                                 : QStringLiteral("Удалить ") + QString::number(selected.size()) +
                                       QStringLiteral(" распределений?");
    if (DialogService::show(MessageKind::Confirmation, QStringLiteral("Подтвердите удаление"), question,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    const QVector<Value> ids = selected.isEmpty() ? QVector<Value>{currentId()} : selected;
    bool refused = false;
    try {
        // The answer is true when the server refused, not when it deleted.
        refused = m_model.remove(ids);
    } catch (...) {
        // The list is read again even when the call throws, so that it shows what the server still
        // holds; the error then goes on to the caller.
        Refresh();
        throw;
    }
    // The list is brought up to date before the message, so the user sees what is left while
    // reading it.
    Refresh();
    if (refused)
        DialogService::error(TxtDeleteRefused, {}, this);
}

void TfDistribDict::ExportExecute() {
    if (listEmpty())
        return;
    QString name;
    // The business's name completes the title, whose text ends in a space for it.
    DM->GetBsnName(m_business, name);
    ravel::ExportRxGridToExcel(*grid, QString::fromUtf8(m_kind.exportTitle) + name);
}

#include "moc_TfDistribDict.cpp"
