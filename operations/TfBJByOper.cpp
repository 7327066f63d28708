/*
 * Shows an operation's budget lines in a grid and lets the user assign an item to the current
 * line. Load() fills the model, the grid works directly on the model's dataset, and Save() in the
 * header hands the lines back to the model. ChooseItem() passes the current line to an external
 * tree chooser and writes the answer into the model. The action's enabled state follows the
 * dataset's signals through updateActions().
 */
#include "operations/TfBJByOper.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QPalette>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {
// Index of the item column in the setColumns() list of the constructor (budget 0, NotUse 1, item
// 2). Change both together, or double clicks will open the chooser from the wrong column.
constexpr int ItemColumn = 2;
} // namespace

TfBJByOper::TfBJByOper(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fBJByOper1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    aChooseItem =
        ToolBar1->addAction(OperTexts::ColItem + QStringLiteral("..."), this, &TfBJByOper::ChooseItem);
    layout->addWidget(ToolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    aChooseItem->setObjectName(QStringLiteral("aChooseItem"));

    grdBJ = new ravel::DataGrid(this);
    grdBJ->setObjectName(QStringLiteral("grdBJ"));
    grdBJ->setDataSet(&m_model.cdsBJ_ByOper);
    ravel::DataGridColumn budget;
    budget.fieldName = QStringLiteral("BJ_Name");
    budget.title = OperTexts::ColBudget;
    budget.readOnly = true;
    ravel::DataGridColumn notUse;
    notUse.fieldName = QStringLiteral("NotUse");
    notUse.title = OperTexts::ColNotUse;
    ravel::DataGridColumn item;
    item.fieldName = QStringLiteral("Name");
    item.title = OperTexts::ColItem;
    item.readOnly = true;
    grdBJ->setColumns({budget, notUse, item});
    // Lines kept out of the budget are drawn in the palette's disabled text colour. This is only a
    // look: NotUse is the one column not marked read-only.
    grdBJ->setRowStyleFunction([this](int row, ravel::DataGridRowStyle& style) {
        if (m_model.notUseAt(row))
            style.foreground = palette().color(QPalette::Disabled, QPalette::Text);
    });
    layout->addWidget(grdBJ);
    connectGuarded(grdBJ, &ravel::DataGrid::rowActivated, this, [this] {
        if (grdBJ->currentColumn() == ItemColumn)
            ChooseItem();
    });
    // Both signals are needed: currentChanged covers moving between lines, dataReset covers the
    // whole set being replaced. Either can change what canChooseItem() answers.
    connectGuarded(&m_model.cdsBJ_ByOper, &ravel::ClientDataSet::currentChanged, this,
                   [this] { updateActions(); });
    connectGuarded(&m_model.cdsBJ_ByOper, &ravel::ClientDataSet::dataReset, this,
                   [this] { updateActions(); });
    // A frame built without a parent has no host window to name in the key, so it neither loads
    // nor saves a layout.
    if (parent)
        LoadEhGridLayout(grdBJ, layoutKey());
    updateActions();
}

TfBJByOper::~TfBJByOper() {
    // An exception leaving a destructor would end the program, so a failed save is swallowed and
    // only the layout is lost.
    try {
        if (parentWidget())
            SaveEhGridLayout(grdBJ, layoutKey());
    } catch (...) {
    }
}

QString TfBJByOper::layoutKey() const {
    return RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(window()->metaObject()->className()) +
           QStringLiteral("\\TfBJByOper");
}

void TfBJByOper::Load(qint64 oper, qint64 business, qint64 oldOper) {
    m_model.Load(oper, business, oldOper);
    updateActions();
}

void TfBJByOper::updateActions() {
    // Without the budget tree (its subsystem not linked) the item cannot be chosen.
    aChooseItem->setEnabled(Openers::get().SelectBJTreeNode.isSet() && m_model.canChooseItem());
}

void TfBJByOper::ChooseItem() {
    const auto& chooser = Openers::get().SelectBJTreeNode;
    // Checked again here because a double click on the item column calls this method directly,
    // past the action's enabled state.
    if (!chooser.isSet() || !m_model.canChooseItem())
        return;
    // The chooser receives the item id negated: item 15 goes in as -15. Whatever it leaves in node
    // goes to setItem() as it stands, with no sign change here.
    Value node = Value(-m_model.currentItem().toInt());
    QString name;
    if (chooser(node, name, m_model.currentBudget().toInt(), Value(m_model.business())))
        m_model.setItem(node, name);
}

#include "moc_TfBJByOper.cpp"
