/*
 * Shows the representatives of a counterparty in a filterable grid and lets the user create, edit,
 * delete and export them. Init stores the context, passes the query parameters to the data set and
 * opens it; the data set's signals then run dsCAgentDataChange, which sets the actions and the
 * status text. Changes go through a property dialog or a server call, after which the data is
 * fetched again and the current row is found by its id. Grid layout and height are loaded at the
 * first Init inside a window and saved by the destructor.
 */
#include "catalogs/TfReprList.h"

#include "catalogs/CaContactsComments.h"
#include "catalogs/CaTexts.h"
#include "catalogs/CatalogHooks.h"
#include "catalogs/uFormApi_CA.h"
#include "core/GridLayout.h"
#include "core/GridServices.h"
#include "core/RegKeyPath.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::Value;

namespace {
const QString FId = QStringLiteral("id_Repr");
} // namespace

TfReprList::TfReprList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fReprList"));
    cdsPepr = new ravel::ClientDataSet(this);
    cdsPepr->setObjectName(QStringLiteral("cdsPepr"));
    if (DM)
        cdsPepr->setProvider(DM->rsCA, CaTexts::dsPepr);
    // Matches a trimmed, case-insensitive part of the name: " iva " accepts "Ivanov". A blank text
    // lets the row through.
    cdsPepr->onFilterRecord = [this](ravel::ClientDataSet& ds) {
        const QString f = m_filter.trimmed().toUpper();
        return f.isEmpty() || ds.fieldByName(QStringLiteral("Name"))->asString().toUpper().contains(f);
    };
    auto make = [this](const char* name, const QString& caption, bool enabled) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    aNew = make("aNew", CaTexts::aNew, false);
    aProperty = make("aProperty", CaTexts::aProperty, false);
    aDelete = make("aDelete", CaTexts::aDelete, false);
    aRefreshe = make("aRefreshe", CaTexts::aRefreshe, true);
    aExcelExp = make("aExcelExp", CaTexts::aExcelExp, false);
    aSelAll = make("aSelAll", QStringLiteral("Выбрать все"), true);
    aSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Limits Ctrl+A to times when the focus is in this widget or its children, so other parts of
    // the window keep their own use of it. The shortcut needs the addAction call below, as the
    // action is not on the toolbar.
    aSelAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aSelAll);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(aNew);
    ToolBar1->addAction(aProperty);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aRefreshe);

    FilterPanel = new QWidget(this);
    FilterEdit = new QLineEdit(FilterPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    auto* fl = new QHBoxLayout(FilterPanel);
    fl->setContentsMargins(2, 2, 2, 2);
    fl->addWidget(new QLabel(QStringLiteral("Наименование:"), FilterPanel));
    fl->addWidget(FilterEdit, 1);

    RxDBGrid1 = new ravel::DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setMultiSelect(true);
    // Sorting is done by the titleClicked handler below, so the grid must not also sort by itself.
    RxDBGrid1->setAutoSort(false);
    RxDBGrid1->setKeyField(FId);
    RxDBGrid1->setDataSet(cdsPepr);
    RxDBGrid1->setColumns(
        {CaContactsComments::gridColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 220),
         CaContactsComments::gridColumn(QStringLiteral("CAName"), QStringLiteral("Контрагент"), 160)});
    // Blocked ones grey and struck through; those awaiting approval bold.
    RxDBGrid1->setRowStyleFunction([this](int row, ravel::DataGridRowStyle& style) {
        const int disabled = cdsPepr->fieldIndex(QStringLiteral("Disabled"));
        const int main = cdsPepr->fieldIndex(QStringLiteral("ID_Main"));
        // Field indexes are negative when the data set lacks the column, and row can lie past the
        // rows that the filter leaves; such rows keep the default style.
        if (disabled < 0 || main < 0 || row >= cdsPepr->visibleRowCount())
            return;
        if (cdsPepr->valueAt(row, disabled).toBool()) {
            style.foreground = Qt::gray;
            style.strikeOut = true;
        }
        // Tested apart from Disabled, so a row can be grey, struck through and bold at once.
        style.bold = cdsPepr->valueAt(row, main).isNull();
    });
    PopupMenu = new QMenu(this);
    PopupMenu->addActions({aNew, aDelete, aExcelExp, aSelAll});
    PopupMenu->addSeparator();
    PopupMenu->addAction(aProperty);
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(RxDBGrid1->view()->viewport()->mapToGlobal(p)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(FilterPanel);
    layout->addWidget(RxDBGrid1, 1);

    // Whether deletion is allowed depends on the current row, so the actions are refreshed when
    // that row changes as well as when the data is reloaded.
    connect(cdsPepr, &ravel::ClientDataSet::currentChanged, this, &TfReprList::dsCAgentDataChange);
    connect(cdsPepr, &ravel::ClientDataSet::dataReset, this, &TfReprList::dsCAgentDataChange);
    connect(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_filter = t;
        // Switching the filter off first makes the new text apply to the full set of rows and not
        // to those left by the previous text. Blank text leaves it off.
        cdsPepr->setFiltered(false);
        if (!t.trimmed().isEmpty())
            cdsPepr->setFiltered(true);
    });
    connect(aNew, &QAction::triggered, this, &TfReprList::newRepr);
    connect(aProperty, &QAction::triggered, this, &TfReprList::editRepr);
    connect(aDelete, &QAction::triggered, this, &TfReprList::deleteRepr);
    connect(aRefreshe, &QAction::triggered, this, &TfReprList::refresh);
    connect(aSelAll, &QAction::triggered, this, [this] { RxDBGrid1->selectAllRows(); });
    connect(aExcelExp, &QAction::triggered, this, [this] {
        // The export hook can be unset, in which case the action does nothing.
        if (CatalogHooks::ExportRxGridToExcel())
            CatalogHooks::ExportRxGridToExcel()(RxDBGrid1, QStringLiteral("Представители"));
    });
    connect(RxDBGrid1, &ravel::DataGrid::rowActivated, this, [this](int) {
        // Activating a row must obey the same rule as the action, or a read-only list could be
        // edited this way.
        if (aProperty->isEnabled())
            editRepr();
    });
    connect(RxDBGrid1, &ravel::DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        ravel::Field* f = RxDBGrid1->columnField(column);
        // Binary columns have no useful order and are left out. The markers are redrawn after the
        // sort because they are taken from the resulting index.
        if (f && f->dataType() != ravel::FieldType::Bytes) {
            SortByFieldClick(f);
            RxDBGrid1->sortMarkersFromIndex();
        }
    });
}

// Saves nothing unless Init loaded the stored state; otherwise a widget that was never initialised
// would overwrite the user's layout with defaults. The catch matters because an exception leaving
// a destructor ends the program.
TfReprList::~TfReprList() {
    if (!m_stateLoaded)
        return;
    try {
        SaveGridLayout(RxDBGrid1, stateKey());
        ravel::RegistryKey key(stateKey(), true);
        key.writeInteger(QStringLiteral("Height"), height());
    } catch (const std::exception&) {
        // The layout is a convenience; a store that cannot be written loses it.
    }
}

QString TfReprList::stateKey() const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + QStringLiteral("\\TfReprList");
}

void TfReprList::Init(const Value& locate, const Value& counterparty, const Value& disabled,
                      const Value& business, bool readOnly, bool showToolbar) {
    // Waits until the widget sits inside a window, because stateKey uses the window's name and a
    // lone widget would supply its own. The flag makes later calls keep the layout the user has
    // since changed.
    if (!m_stateLoaded && window() != this) {
        m_stateLoaded = true;
        LoadGridLayout(RxDBGrid1, stateKey());
        ravel::RegistryKey key(stateKey(), true);
        if (key.valueExists(QStringLiteral("Height")))
            resize(width(), static_cast<int>(key.readInteger(QStringLiteral("Height"))));
    }
    m_counterparty = counterparty;
    m_disabled = disabled;
    // A new representative needs one particular counterparty, so a null, zero or negative id turns
    // the action off.
    aNew->setEnabled(!counterparty.isNull() && counterparty.toInt() > 0);
    // Has to be set before the data set opens, as dsCAgentDataChange reads it when the data
    // arrives.
    m_readOnly = readOnly;
    m_showToolbar = showToolbar;
    // Closed before the parameters change, so that the open below fetches rows for the new values.
    cdsPepr->close();
    cdsPepr->setParam(CaTexts::ParReturn, Value());
    cdsPepr->setParam(CaTexts::ParContrAgent, counterparty);
    cdsPepr->setParam(CaTexts::ParDisabled, disabled);
    cdsPepr->setParam(CaTexts::ParBsn, business);
    cdsPepr->setParam(CaTexts::ParGroup, Value());
    cdsPepr->setParam(CaTexts::ParUser, DM->id_User);
    ToolBar1->setVisible(showToolbar);
    cdsPepr->open();
    if (!locate.isNull())
        LocateRepr(locate);
}

void TfReprList::LocateRepr(const Value& id) {
    if (cdsPepr->active())
        cdsPepr->locate(FId, id);
}

// Null stands for a closed or empty list; editRepr and refresh both rely on this.
Value TfReprList::GetReprID() const {
    if (!cdsPepr->active() || cdsPepr->isEmpty())
        return Value();
    return cdsPepr->fieldByName(FId)->value();
}

QString TfReprList::GetReprName() const {
    if (!cdsPepr->active() || cdsPepr->isEmpty())
        return QString();
    return cdsPepr->fieldByName(QStringLiteral("Name"))->asString();
}

// Editing needs a row and a list that is not read-only; deletion also needs a current row that is
// not already disabled. Export needs just a row.
void TfReprList::dsCAgentDataChange() {
    const bool rows = cdsPepr->active() && !cdsPepr->isEmpty();
    aExcelExp->setEnabled(rows);
    aProperty->setEnabled(rows && !m_readOnly);
    aDelete->setEnabled(rows && !m_readOnly &&
                        !cdsPepr->fieldByName(QStringLiteral("Disabled"))->asBoolean());
    ShowStatus(QStringLiteral("Всего представителей: ") +
                   QString::number(cdsPepr->active() ? cdsPepr->recordCount() : 0),
               2);
}

// Starts the dialog with -1 in place of an existing id and afterwards locates the id that repr
// then holds. The data set is reopened directly because refresh would go back to the row that was
// current before.
void TfReprList::newRepr() {
    Value repr(-1);
    Value ca = m_counterparty;
    if (!OpenReprProp(repr, ca, Value()))
        return;
    cdsPepr->close();
    cdsPepr->open();
    LocateRepr(repr);
}

void TfReprList::editRepr() {
    Value repr = GetReprID();
    if (repr.isNull())
        return;
    Value ca = m_counterparty;
    if (OpenReprProp(repr, ca, Value()))
        refresh();
}

// The id is read before closing, since GetReprID returns null on a closed data set and the
// position would be lost.
void TfReprList::refresh() {
    if (!cdsPepr->active())
        return;
    const Value id = GetReprID();
    cdsPepr->close();
    cdsPepr->open();
    LocateRepr(id);
}

// With at most one row selected the current row is deleted; with more, the selected ones are, and
// the question states their number.
void TfReprList::deleteRepr() {
    if (!cdsPepr->active() || cdsPepr->isEmpty())
        return;
    const QVector<int> marked = RxDBGrid1->selectedRows();
    const QString text = marked.size() <= 1 ? QStringLiteral("Удалить представителя?")
                                            : QStringLiteral("Удалить ") + QString::number(marked.size()) +
                                                  QStringLiteral(" представителей?");
    if (ravel::DialogService::show(ravel::MessageKind::Confirmation, CaTexts::CapConfirmDelete, text,
                                   ravel::MessageButton::Yes | ravel::MessageButton::No) !=
        ravel::MessageButton::Yes)
        return;
    // Ids are gathered before the first deletion, because row numbers hold good just for the data
    // as it is now loaded.
    QVector<Value> ids;
    if (marked.size() <= 1) {
        ids.append(GetReprID());
    } else {
        const int f = cdsPepr->fieldIndex(FId);
        for (int row : marked)
            ids.append(cdsPepr->valueAt(row, f));
    }
    try {
        for (const Value& id : ids)
            DM->rsCA->call(CaTexts::mReprDel, {id});
    } catch (...) {
        // Rows are deleted one call at a time, so a failure can leave part of the work done: if
        // the second of three fails, the first is gone and the third was not tried. The reload
        // shows that state before the error goes on to the caller.
        refresh();
        throw;
    }
    refresh();
}
