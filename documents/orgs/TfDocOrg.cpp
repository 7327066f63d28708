/*
 * Shows the organisations of one business in a sortable grid with a name filter, and opens TDocOrg
 * to add or edit one. A host calls LoadDocOrgList() to fill it and listens to listChanged.
 * Reloads, filter changes and moves to another row all meet in DataSource1DataChange(), which sets
 * the edit and delete actions and emits that signal. A saved add or edit reads the list again and
 * returns to the organisation concerned.
 */
#include "documents/orgs/TfDocOrg.h"

#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "documents/orgs/OrgGrids.h"
#include "documents/orgs/TDocOrg.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/editors/UpperCaseFilter.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;
namespace t = docorgtext;

// The layout key contains the host's class name, so each kind of host window keeps its own column
// layout for this list.
TfDocOrg::TfDocOrg(QWidget* parent, const QString& ownerClass)
    : QWidget(parent), m_model(*DM),
      m_layoutKey(RegKeyPath() + QLatin1Char('\\') + ownerClass + QLatin1Char('\\') + t::KeyOrgFrame) {
    setObjectName(QStringLiteral("fDocOrg1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_actions.aAdd = namedAction(this, "aAdd", QStringLiteral("Добавить"));
    m_actions.aEdit = namedAction(this, "aEdit", QStringLiteral("Редактировать"));
    m_actions.aDel = namedAction(this, "aDel", QStringLiteral("Удалить"));
    m_actions.aRefresh = namedAction(this, "aRefresh", QStringLiteral("Обновить"));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({m_actions.aAdd, m_actions.aEdit, m_actions.aDel});
    bar->addSeparator();
    bar->addAction(m_actions.aRefresh);
    layout->addWidget(bar);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Название:"), this));
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    filter->addWidget(FilterEdit, 1);
    layout->addLayout(filter);

    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    // Titles sort through the sort helper, which keeps its index on the dataset.
    RxDBGrid1->setAutoSort(false);
    RxDBGrid1->setDataSet(&m_model.rows());
    AddOrgColumn(RxDBGrid1, t::OrgName, QStringLiteral("Название"), 360);
    AddOrgColumn(RxDBGrid1, t::DefOrg, t::TitleDefault, 110);
    layout->addWidget(RxDBGrid1, 1);

    pmList = new QMenu(this);
    pmList->addActions({m_actions.aAdd, m_actions.aDel});
    pmList->addSeparator();
    pmList->addAction(m_actions.aEdit);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { pmList->popup(RxDBGrid1->mapToGlobal(at)); });
    connectGuarded(RxDBGrid1, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        // Both tests are needed before sorting: a column may have no field, and byte fields are
        // left unsorted.
        Field* f = RxDBGrid1->columnField(column);
        if (f && f->dataType() != FieldType::Bytes)
            SortByFieldClick(f);
    });
    // m_picking is read at each activation, so a host may call setPicking() after construction.
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        if (m_picking)
            Q_EMIT picked();
        else if (m_actions.aEdit->isEnabled())
            edit();
    });
    connectUpperCaseFilter(FilterEdit, this, [this](const QString& upper) {
        m_model.setNameFilter(upper);
        // Called directly so that the actions and the host follow the filtered rows: a filter that
        // matches nothing has to disable edit and delete.
        DataSource1DataChange();
    });
    ClientDataSet& rows = m_model.rows();
    connectGuarded(&rows, &ClientDataSet::dataReset, this, &TfDocOrg::DataSource1DataChange);
    connectGuarded(&rows, &ClientDataSet::currentChanged, this, &TfDocOrg::DataSource1DataChange);
    connectGuarded(m_actions.aAdd, &QAction::triggered, this, &TfDocOrg::add);
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, &TfDocOrg::edit);
    connectGuarded(m_actions.aDel, &QAction::triggered, this, &TfDocOrg::remove);
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, [this] { refreshTo(m_model.currentId()); });
    // The stored layout is applied once the columns exist. SaveGridLayout() in the destructor uses
    // the same key.
    LoadGridLayout(RxDBGrid1, m_layoutKey);
    // There is no business yet, and a new organisation needs one; LoadDocOrgList() enables this
    // action when it gets an id above 0.
    m_actions.aAdd->setEnabled(false);
    DataSource1DataChange();
}

// The grid is a child widget and is deleted only later, by the QWidget destructor, so it can still
// be read here. An exception leaving a destructor would end the program, hence the handler.
TfDocOrg::~TfDocOrg() {
    try {
        SaveGridLayout(RxDBGrid1, m_layoutKey);
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

void TfDocOrg::LoadDocOrgList(qint64 business) {
    m_actions.aAdd->setEnabled(business > 0);
    WaitCursor wait;
    m_model.load(business);
    DataSource1DataChange();
}

void TfDocOrg::DataSource1DataChange() {
    m_actions.aEdit->setEnabled(m_model.hasRows());
    m_actions.aDel->setEnabled(m_model.hasRows());
    Q_EMIT listChanged();
}

// Reads the same business again and goes to id. If the list does not show that organisation, for
// instance because the name filter hides it, locate() leaves the first row current.
void TfDocOrg::refreshTo(qint64 id) {
    WaitCursor wait;
    m_model.load(m_model.business());
    m_model.locate(id);
    DataSource1DataChange();
}

void TfDocOrg::add() {
    // The -1 asks ShowDocOrg() for a new organisation; once saved, id holds the new key, which
    // refreshTo() then looks for.
    qint64 id = -1;
    if (ShowDocOrg(this, m_model.business(), id))
        refreshTo(id);
}

void TfDocOrg::edit() {
    qint64 id = m_model.currentId();
    // currentId() gives -1 on an empty list, and ShowDocOrg() would take that as a request for a
    // new organisation, so the id is tested first.
    if (id > 0 && ShowDocOrg(this, m_model.business(), id))
        refreshTo(id);
}

void TfDocOrg::remove() {
    const qint64 id = m_model.currentId();
    // The id is tested before the dialog call, so no question appears when there is no current
    // organisation.
    if (id <= 0 || DialogService::show(MessageKind::Confirmation, t::CapConfirmDelete, t::AskDeleteOrg,
                                       MessageButton::Yes | MessageButton::No, MessageButton::None,
                                       this) != MessageButton::Yes)
        return;
    m_model.remove(id);
}

#include "moc_TfDocOrg.cpp"
