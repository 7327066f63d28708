/*
 * Presents the buffer list with a tool bar for adding, renaming, deleting and rereading, and
 * leaves the data work to the model. Each command asks the user first where needed, then calls the
 * model and refreshes the actions. Rename and delete apply to server buffers only, which is tested
 * both in the enabled state and in the handlers. Activating a row changes nothing here: it is
 * passed on as a signal for the owner to act on.
 */
#include "operations/TfBuffSelector.h"

#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/GridLayout.h"
#include "operations/model/BuffTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TfBuffSelector::TfBuffSelector(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fBuffSelector"));
    // The names are references to the members of m_actions, bound by position. All four have the
    // same type, so reordering the struct would swap the actions without a compile error.
    auto& [aAdd, aEdit, aDel, aRefresh] = m_actions;
    aAdd = new QAction(BuffTexts::aAdd, this);
    aAdd->setObjectName(QStringLiteral("aAdd"));
    aEdit = new QAction(OperTexts::CapEdit, this);
    aEdit->setObjectName(QStringLiteral("aEdit"));
    aDel = new QAction(OperTexts::BtnDelete, this);
    aDel->setObjectName(QStringLiteral("aDel"));
    aRefresh = new QAction(BuffTexts::aRefresh, this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {aAdd, aEdit, aDel, aRefresh})
        ToolBar1->addAction(a);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("RxDBGrid1"));
    grid->setReadOnly(true);
    // The grid's own sorting is off because the titleClicked handler below does the sorting
    // through SortByFieldClick().
    grid->setAutoSort(false);
    grid->setDataSet(&m_model.cdsBuffList);
    DataGridColumn name;
    name.fieldName = QStringLiteral("Name");
    name.title = OperTexts::LblWare;
    name.width = 260;
    DataGridColumn created;
    created.fieldName = QStringLiteral("DateCreate");
    created.title = BuffTexts::ColCreated;
    created.width = 120;
    grid->setColumns({name, created});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(grid, 1);

    // The box opens with the default name already filled in, and Add() runs only when it is
    // confirmed.
    connectGuarded(aAdd, &QAction::triggered, this, [this] {
        QString text = BuffTexts::DefaultName;
        if (InputBoxEx(BuffTexts::CapNewBuffer, OperTexts::PromptName, text, QString(), false, this))
            m_model.Add(text);
        updateActions();
    });
    connectGuarded(aEdit, &QAction::triggered, this, [this] {
        QString text = m_model.currentName();
        // The buffer kind is tested first, so for a buffer that is not on the server the box does
        // not even open.
        if (m_model.onServerBuffer() &&
            InputBoxEx(BuffTexts::CapBuffer, OperTexts::PromptName, text, QString(), false, this))
            m_model.Edit(text);
        updateActions();
    });
    // A buffer goes with its operations list: never without the user's word.
    connectGuarded(aDel, &QAction::triggered, this, [this] {
        if (!m_model.onServerBuffer())
            return;
        // No is the default button, and any answer other than Yes leaves the buffer alone.
        if (DialogService::confirm(BuffTexts::AskDelete.arg(m_model.currentName()),
                                   MessageButton::Yes | MessageButton::No, MessageButton::No,
                                   BuffTexts::CapAskDelete, this) != MessageButton::Yes)
            return;
        m_model.Delete();
        updateActions();
    });
    // The current id is read before the reread starts and handed over as the row to stand on, so
    // the user keeps the place in the list.
    connectGuarded(aRefresh, &QAction::triggered, this, [this] { Refresh(m_model.currentId()); });
    connectGuarded(&m_model.cdsBuffList, &ClientDataSet::currentChanged, this, [this] { updateActions(); });
    // The row number is dropped: the receiver reads the current buffer from the model.
    connect(grid, &DataGrid::rowActivated, this, [this](int) { Q_EMIT rowActivated(); });
    connectGuarded(grid, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        // A column without a field gives null here and the click is ignored.
        if (Field* f = grid->columnField(column)) {
            SortByFieldClick(f);
            // Must follow the sort, since the markers are taken from the index it has set.
            grid->sortMarkersFromIndex();
        }
    });
    // Layouts are kept only for a frame that has a parent; the destructor applies the same test
    // before saving.
    if (parent)
        LoadGridLayout(grid, layoutKey());
    updateActions();
}

TfBuffSelector::~TfBuffSelector() {
    try {
        if (parentWidget())
            SaveGridLayout(grid, layoutKey());
    } catch (...) {
        // A store that cannot be written loses the layout, never the closing.
    }
}

QString TfBuffSelector::layoutKey() const {
    const QWidget* owner = window();
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(owner->metaObject()->className()) +
           QStringLiteral("\\TfBuffSelector");
}

// standOn is the id of the buffer to make current after the reread. The actions are then updated
// directly, without relying on a signal from the dataset.
void TfBuffSelector::Refresh(qint64 standOn) {
    m_model.Refresh(standOn);
    updateActions();
}

void TfBuffSelector::updateActions() {
    // The order matters: a list that is not open stops the test at active(), so the model is not
    // asked about a current row. Adding and rereading need no current buffer and stay enabled.
    const bool server = m_model.cdsBuffList.active() && m_model.onServerBuffer();
    m_actions.aEdit->setEnabled(server);
    m_actions.aDel->setEnabled(server);
}

#include "moc_TfBuffSelector.cpp"
