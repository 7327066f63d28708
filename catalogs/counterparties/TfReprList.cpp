/*
 * Shows representatives in a grid with a text filter and runs the commands on them. Init stores
 * the query parameters in the dataset and opens it; the later reloads close and reopen it with the
 * same parameters and then look up the wanted row by id. Signals of the dataset lead to
 * dsCAgentDataChange, which derives the enabled commands and the count from the current row and
 * the read-only flag. Init also loads the grid layout, and the destructor saves it under the same
 * key.
 */
#include "catalogs/counterparties/TfReprList.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/base/model/CatalogFields.h"
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

TfReprList::TfReprList(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fReprList"));
    cdsPepr = new ravel::ClientDataSet(this);
    cdsPepr->setObjectName(QStringLiteral("cdsPepr"));
    m_model.bindList(*cdsPepr);
    // Keeps a record whose Name contains the trimmed filter text, ignoring case: "iva" becomes
    // "IVA" and matches "Ivanov". A blank text keeps every record.
    cdsPepr->onFilterRecord = [this](ravel::ClientDataSet& ds) {
        const QString f = m_filter.trimmed().toUpper();
        return f.isEmpty() || ds.fieldByName(QStringLiteral("Name"))->asString().toUpper().contains(f);
    };
    m_actions.aNew = CaForm::makeAction(this, "aNew", CaTexts::aNew, false);
    m_actions.aProperty = CaForm::makeAction(this, "aProperty", CaTexts::aProperty, false);
    m_actions.aDelete = CaForm::makeAction(this, "aDelete", CaTexts::aDelete, false);
    m_actions.aRefreshe = CaForm::makeAction(this, "aRefreshe", CaTexts::aRefreshe, true);
    m_actions.aExcelExp = CaForm::makeAction(this, "aExcelExp", CaTexts::aExcelExp, false);
    m_actions.aSelAll = CaForm::makeAction(this, "aSelAll", QStringLiteral("Выбрать все"), true);
    CaForm::addSelectAllShortcut(this, m_actions.aSelAll);

    ToolBar1 = CaForm::listToolBar(this, m_actions.aNew, m_actions.aProperty, m_actions.aDelete,
                                   m_actions.aRefreshe);

    FilterPanel = CaForm::filterPanel(this, FilterEdit);

    RxDBGrid1 = new ravel::DataGrid(this);
    CaForm::setupListGrid(RxDBGrid1, cdsPepr, FReprId);
    RxDBGrid1->setColumns(
        {CaContactsComments::gridColumn(QStringLiteral("Name"), QStringLiteral("Наименование")),
         CaContactsComments::gridColumn(QStringLiteral("CAName"), QStringLiteral("Контрагент"))});
    // Blocked ones grey and struck through; those awaiting approval bold.
    RxDBGrid1->setRowStyleFunction([this](int row, ravel::DataGridRowStyle& style) {
        // A negative index means the dataset has no such field, and the row asked for may lie past
        // the visible ones. Either way the row keeps its style and valueAt is not reached.
        const int disabled = cdsPepr->fieldIndex(QStringLiteral("Disabled"));
        const int main = cdsPepr->fieldIndex(QStringLiteral("ID_Main"));
        if (disabled < 0 || main < 0 || row >= cdsPepr->visibleRowCount())
            return;
        if (cdsPepr->valueAt(row, disabled).toBool()) {
            style.foreground = Qt::gray;
            style.strikeOut = true;
        }
        // Set for disabled rows too, so a row without ID_Main can be grey, struck through and bold
        // at once.
        style.bold = cdsPepr->valueAt(row, main).isNull();
    });
    PopupMenu = new QMenu(this);
    PopupMenu->addActions({m_actions.aNew, m_actions.aDelete, m_actions.aExcelExp, m_actions.aSelAll});
    PopupMenu->addSeparator();
    PopupMenu->addAction(m_actions.aProperty);
    CaForm::popupMenuOnGrid(this, RxDBGrid1, PopupMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(FilterPanel);
    layout->addWidget(RxDBGrid1, 1);

    // The current row matters as well as the row count, because deleting depends on that row's
    // Disabled field.
    connectGuarded(cdsPepr, &ravel::ClientDataSet::currentChanged, this, &TfReprList::dsCAgentDataChange);
    connectGuarded(cdsPepr, &ravel::ClientDataSet::dataReset, this, &TfReprList::dsCAgentDataChange);
    // The count in the status bar follows every row added or removed.
    connectGuarded(cdsPepr, &ravel::ClientDataSet::rowInserted, this, &TfReprList::dsCAgentDataChange);
    connectGuarded(cdsPepr, &ravel::ClientDataSet::rowRemoved, this, &TfReprList::dsCAgentDataChange);
    connectGuarded(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Stored before the filter is switched, since onFilterRecord reads it. Switching off and
        // on again applies the new text; a text of spaces alone leaves the filter off.
        m_filter = t;
        cdsPepr->setFiltered(false);
        if (!t.trimmed().isEmpty())
            cdsPepr->setFiltered(true);
    });
    connectGuarded(m_actions.aNew, &QAction::triggered, this, &TfReprList::newRepr);
    connectGuarded(m_actions.aProperty, &QAction::triggered, this, &TfReprList::editRepr);
    connectGuarded(m_actions.aDelete, &QAction::triggered, this, &TfReprList::deleteRepr);
    connectGuarded(m_actions.aRefreshe, &QAction::triggered, this, &TfReprList::refresh);
    CaForm::connectGridActions(this, RxDBGrid1, m_actions.aSelAll, m_actions.aExcelExp,
                               QStringLiteral("Представители"), m_actions.aProperty, [this] { editRepr(); });
}

TfReprList::~TfReprList() {
    // A list that never loaded its layout must not overwrite the stored one with its defaults.
    if (!m_stateLoaded)
        return;
    CaForm::saveListState(this, RxDBGrid1, stateKey());
}

QString TfReprList::stateKey() const {
    // The name of the host window is part of the key, so each host keeps its own layout: in a
    // window named "fHost" the key ends in \fHost\TfReprList.
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + QStringLiteral("\\TfReprList");
}

void TfReprList::Init(const Value& locate, const Value& counterparty, const Value& disabled,
                      const Value& business, bool readOnly, bool showToolbar) {
    // A widget without a parent is its own window, and the key would then carry the wrong name.
    // Loading waits until the list sits in a host, and happens once, so a repeated Init keeps the
    // user's column changes.
    if (!m_stateLoaded && window() != this) {
        m_stateLoaded = true;
        CaForm::loadListState(this, RxDBGrid1, stateKey());
    }
    m_counterparty = counterparty;
    m_disabled = disabled;
    // A new representative needs a real counterparty: null, 0 and -1 disable the command, 15
    // enables it. Null is tested first, so toInt sees only a set value.
    m_actions.aNew->setEnabled(!counterparty.isNull() && counterparty.toInt() > 0);
    m_readOnly = readOnly;
    m_showToolbar = showToolbar;
    // The parameters are changed while the dataset is closed and take effect with the open below.
    // They stay in the dataset, which is why refresh need not set them again.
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
    // Called directly so that the commands and the count are right whichever signals the steps
    // above raised.
    dsCAgentDataChange();
}

void TfReprList::LocateRepr(const Value& id) {
    if (cdsPepr->active())
        cdsPepr->locate(FReprId, id);
}

Value TfReprList::GetReprID() const {
    // Null stands for "no current row"; editRepr relies on it to do nothing on an empty or closed
    // list.
    if (!cdsPepr->active() || cdsPepr->isEmpty())
        return Value();
    return cdsPepr->fieldByName(FReprId)->value();
}

QString TfReprList::GetReprName() const {
    if (!cdsPepr->active() || cdsPepr->isEmpty())
        return QString();
    return cdsPepr->fieldByName(QStringLiteral("Name"))->asString();
}

void TfReprList::dsCAgentDataChange() {
    const bool rows = cdsPepr->active() && !cdsPepr->isEmpty();
    m_actions.aExcelExp->setEnabled(rows);
    // The test of rows comes first in each condition, so Disabled is not read from a closed or
    // empty dataset. On a disabled row of an editable list the properties stay available while
    // deleting is off.
    m_actions.aProperty->setEnabled(rows && !m_readOnly);
    m_actions.aDelete->setEnabled(rows && !m_readOnly &&
                                  !cdsPepr->fieldByName(QStringLiteral("Disabled"))->asBoolean());
    if (m_countInStatus)
        ShowStatus(QStringLiteral("Всего представителей: ") +
                       QString::number(cdsPepr->active() ? cdsPepr->recordCount() : 0),
                   2, this);
}

bool TfReprList::isListGrid(const QWidget* widget) const {
    // Focus and mouse events often belong to a child of the grid, such as its viewport, so
    // descendants count too.
    return widget && (widget == RxDBGrid1 || RxDBGrid1->isAncestorOf(widget));
}

void TfReprList::usePicking(const std::function<void()>& pick) {
    // Init sets the visibility of the tool bar as well, so call this after it, or pass showToolbar
    // as false there.
    ToolBar1->setVisible(false);
    // Drops this widget's connections to the signal, including the one that opens the properties.
    // Without a pick, activating a row then does nothing.
    disconnect(RxDBGrid1, &ravel::DataGrid::rowActivated, this, nullptr);
    // The lambda holds its own copy of pick, so the caller's function object need not outlive this
    // call.
    if (pick)
        connectGuarded(RxDBGrid1, &ravel::DataGrid::rowActivated, this, [pick](int) { pick(); });
}

void TfReprList::newRepr() {
    // TfReprProp::Load treats -1 as a new record.
    Value repr(-1);
    Value ca = m_counterparty;
    if (!OpenReprProp(repr, ca, Value()))
        return;
    // refresh is not used here, as it would return to the row that was current before; the list
    // should go to repr instead.
    cdsPepr->close();
    cdsPepr->open();
    LocateRepr(repr);
}

void TfReprList::editRepr() {
    Value repr = GetReprID();
    if (repr.isNull())
        return;
    // The dialog gets a copy, so the counterparty this list was opened for cannot change through
    // it.
    Value ca = m_counterparty;
    if (OpenReprProp(repr, ca, Value()))
        refresh();
}

void TfReprList::refresh() {
    if (!cdsPepr->active())
        return;
    // Read before the close, because GetReprID returns null on a closed dataset.
    const Value id = GetReprID();
    cdsPepr->close();
    cdsPepr->open();
    LocateRepr(id);
}

void TfReprList::deleteRepr() {
    if (!cdsPepr->active() || cdsPepr->isEmpty())
        return;
    const QVector<int> marked = RxDBGrid1->selectedRows();
    if (!CaForm::confirmDelete(static_cast<int>(marked.size()), QStringLiteral("представителя"),
                               QStringLiteral("представителей")))
        return;
    QVector<Value> ids;
    // With no row or one row marked the current record is taken; with three marked, the ids of
    // those three.
    if (marked.size() <= 1) {
        ids.append(GetReprID());
    } else {
        // Row numbers are turned into ids before anything is removed, as they need not name the
        // same records once refresh has reopened the dataset.
        const int f = cdsPepr->fieldIndex(FReprId);
        for (int row : marked)
            ids.append(cdsPepr->valueAt(row, f));
    }
    CaForm::refreshAfter([this, &ids] { m_model.remove(ids); }, [this] { refresh(); });
}

#include "moc_TfReprList.cpp"
