/*
 * Lists representatives with their counterparty and business so that a host can pick one, and
 * opens the window to add or edit them. Init sets the parameters and opens the dataset; until then
 * currentId is null and editing does nothing. Activating a row is only passed on as the
 * rowActivated signal, and the host decides what it means. Adding, editing and refreshing reopen
 * the dataset and find the row again by its id.
 */
#include "catalogs/counterparties/TfRepSelector.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/base/model/CatalogFields.h"
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

TfRepSelector::TfRepSelector(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fRepSelector"));
    cdsReprSelector = new ravel::ClientDataSet(this);
    m_model.bindSelector(*cdsReprSelector);
    aNew = new QAction(CaTexts::aNew, this);
    aNew->setObjectName(QStringLiteral("aNew"));
    aProperty = new QAction(CaTexts::aProperty, this);
    aProperty->setObjectName(QStringLiteral("aProperty"));
    aRefreshe = new QAction(CaTexts::aRefreshe, this);
    aRefreshe->setObjectName(QStringLiteral("aRefreshe"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(aNew);
    ToolBar1->addAction(aProperty);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aRefreshe);
    grid = new ravel::DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    // The grid's own sorting is off because the titleClicked handler below does the sorting
    // through SortByFieldClick.
    grid->setAutoSort(false);
    grid->setKeyField(FReprId);
    grid->setDataSet(cdsReprSelector);
    grid->setColumns({CaContactsComments::gridColumn(QStringLiteral("Name"), QStringLiteral("Наименование")),
                      CaContactsComments::gridColumn(QStringLiteral("CAName"), QStringLiteral("Контрагент")),
                      CaContactsComments::gridColumn(QStringLiteral("BsnName"), QStringLiteral("Бизнес"))});
    PopupMenu = new QMenu(this);
    PopupMenu->addAction(aNew);
    // This entry and the next are fixed as disabled and have no handler; updateActions does not
    // touch them.
    PopupMenu->addAction(CaTexts::aDelete)->setEnabled(false);
    PopupMenu->addAction(QStringLiteral("Архив операций"))->setEnabled(false);
    PopupMenu->addAction(aProperty);
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so the viewport does the
    // mapping; using the view would shift the menu by the height of the header.
    connectGuarded(grid->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { PopupMenu->popup(grid->view()->viewport()->mapToGlobal(p)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(grid, 1);
    connectGuarded(aNew, &QAction::triggered, this, &TfRepSelector::newRepr);
    connectGuarded(aProperty, &QAction::triggered, this, &TfRepSelector::editRepr);
    connectGuarded(aRefreshe, &QAction::triggered, this, &TfRepSelector::refresh);
    connectGuarded(cdsReprSelector, &ravel::ClientDataSet::dataReset, this, &TfRepSelector::updateActions);
    connect(grid, &ravel::DataGrid::rowActivated, this, &TfRepSelector::rowActivated);
    connectGuarded(grid, &ravel::DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        // A column without a field is skipped. The markers are set after the sort because they are
        // read from the resulting index.
        if (ravel::Field* f = grid->columnField(column)) {
            SortByFieldClick(f);
            grid->sortMarkersFromIndex();
        }
    });
    // No reset has arrived yet, so this call gives aProperty its first state: disabled until Init
    // opens a dataset with rows.
    updateActions();
}

TfRepSelector::~TfRepSelector() {
    // A layout that was never loaded is not saved, so the stored one stays. The catch below is
    // needed because an exception must not leave a destructor.
    if (!m_stateLoaded)
        return;
    try {
        SaveGridLayout(grid, stateKey());
    } catch (const std::exception&) {
        // The layout is a convenience.
    }
}

// The host is identified by its class name, not its object name: inside a window of class TfHost
// the key ends in "\TfHost\TfRepSelector". All windows of one class share a layout.
QString TfRepSelector::stateKey() const {
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(window()->metaObject()->className()) +
           QStringLiteral("\\TfRepSelector");
}

void TfRepSelector::updateActions() {
    aProperty->setEnabled(cdsReprSelector->active() && !cdsReprSelector->isEmpty());
}

void TfRepSelector::Init(int repr, const Value& locate) {
    // Loaded once, and only inside a host window, because the key needs the host's class.
    if (!m_stateLoaded && window() != this) {
        m_stateLoaded = true;
        LoadGridLayout(grid, stateKey());
    }
    // The dataset is closed while its parameters change, and the open below runs the query with
    // them.
    cdsReprSelector->close();
    cdsReprSelector->setParam(CaTexts::ParReturn, Value());
    cdsReprSelector->setParam(CaTexts::ParRepr, Value(repr));
    cdsReprSelector->open();
    cdsReprSelector->locate(FReprId, locate);
    updateActions();
}

// Null stands for no current row, whether the dataset is closed or empty.
Value TfRepSelector::currentId() const {
    if (!cdsReprSelector->active() || cdsReprSelector->isEmpty())
        return Value();
    return cdsReprSelector->fieldByName(FReprId)->value();
}

void TfRepSelector::newRepr() {
    // Starts as -1 for a representative that does not exist yet. After the window is accepted the
    // same variable is used to find the row, so refresh(), which returns to the old row, would not
    // do.
    Value repr(-1);
    Value ca;
    if (!OpenReprProp(repr, ca, Value()))
        return;
    cdsReprSelector->close();
    cdsReprSelector->open();
    cdsReprSelector->locate(FReprId, repr);
    updateActions();
}

void TfRepSelector::editRepr() {
    Value repr = currentId();
    // This one test covers both a closed and an empty dataset, so the field read below has a row
    // to read from.
    if (repr.isNull())
        return;
    Value ca = cdsReprSelector->fieldByName(QStringLiteral("id_ContrAgent"))->value();
    if (OpenReprProp(repr, ca, Value()))
        refresh();
}

void TfRepSelector::refresh() {
    // Taken before the close, since the current row is lost with it. Without a row the id is null,
    // and the dataset is still reopened, even if it was closed before.
    const Value id = currentId();
    cdsReprSelector->close();
    cdsReprSelector->open();
    cdsReprSelector->locate(FReprId, id);
    updateActions();
}

#include "moc_TfRepSelector.cpp"
