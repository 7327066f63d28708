/*
 * Builds and runs a frame with a movement tree above and an archive of operations below, under a
 * strip with the period and filters. A host passes its two data sets to showData and its reading
 * function to loadTree, which calls it with the dates on the strip and then settles the tree.
 * Searching, locating and reading the focused keys go through the key columns named in m_fields.
 * The tree's layout is read by loadTreeLayout and written by closeTree, both under treeKey.
 */
#include "costing/movement/MovTreeFrame.h"

#include "archive/frame/TfArc.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/MovFrameParts.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using ravel::connectGuarded;
using ravel::TreeListNode;
using ravel::Value;

// The shape sets the name, key fields, print margins and whether the frame serves one warehouse.
// That last choice adds the reserve band, the reserve filter and extra archive actions.
MovTreeFrame::MovTreeFrame(QWidget* parent, const MovFrameShape& shape)
    : QWidget(parent), m_fields(shape.fields), m_treeKeyName(shape.treeKeyName) {
    // The name is part of treeKey, so changing it makes the frame look for its saved layout
    // elsewhere.
    setObjectName(QLatin1String(shape.name));
    dxDBTreeList1 = new ravel::TreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    // The print is titled afresh with the frame's title line before each preview.
    m_commands = new TreeCommands(this, dxDBTreeList1, {},
                                  [this]() -> QString { return QStringLiteral("\n") + lbInfo->text(); });
    // Copies only the base part of m_actions from the commands; aExportOpers lies outside that
    // part and is made separately below.
    static_cast<TreeCommands::Actions&>(m_actions) = m_commands->actions();
    m_actions.aExportOpers =
        ravel::namedAction(this, "aExportOpers", QStringLiteral("Экспортировать операции"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({m_actions.aPreview, m_actions.aExport, m_actions.aExportOpers});

    auto* strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    dtFrom = movframe::newDateEdit(strip, "dtFrom");
    dtTo = movframe::newDateEdit(strip, "dtTo");
    BitBtn2 = movframe::newButton(strip, "BitBtn2", QStringLiteral("Обновить"));
    btnFind = movframe::newButton(strip, "btnFind", QStringLiteral("Поиск"));
    cbMove = movframe::newCheckBox(strip, "cbMove", QStringLiteral("Только с движением"));
    cbSumm = movframe::newCheckBox(strip, "cbSumm", QStringLiteral("Только с остатками"));
    // Stays null on the other frames, and later code takes a non-null cbRez as the sign of a
    // one-warehouse frame.
    if (shape.oneWarehouse)
        cbRez = movframe::newCheckBox(strip, "cbRez", QStringLiteral("Только с резервом"));
    stripLayout->addWidget(new QLabel(QStringLiteral("Дата с"), strip));
    stripLayout->addWidget(dtFrom);
    stripLayout->addWidget(new QLabel(QStringLiteral("по"), strip));
    stripLayout->addWidget(dtTo);
    stripLayout->addWidget(BitBtn2);
    stripLayout->addWidget(btnFind);
    // filterBoxes reads the members, so it can be called only after the boxes are made.
    for (QCheckBox* box : filterBoxes())
        stripLayout->addWidget(box);
    stripLayout->addStretch(1);

    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    QFont bold = lbInfo->font();
    bold.setBold(true);
    lbInfo->setFont(bold);

    fArc1 = new TfArc(this);
    fArc1->setObjectName(QStringLiteral("fArc1"));
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(ToolBar1);
    topLayout->addWidget(strip);
    topLayout->addWidget(lbInfo);
    topLayout->addWidget(dxDBTreeList1, 1);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(top);
    Splitter1->addWidget(fArc1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_commands->addTo(PopupMenu1, false);

    // Needs m_fields, and comes before anything that looks a column up by its field.
    movframe::buildColumns(*dxDBTreeList1, m_fields, shape.oneWarehouse);
    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Held by reference, so the orientation and margins reach the tree's own settings.
    auto& print = dxDBTreeList1->printSettings();
    print.orientation = QPageLayout::Landscape;
    print.marginsMm = shape.printMarginsMm;
    movframe::setUpArchive(*fArc1, shape.oneWarehouse);

    const QDateTime now = QDateTime::currentDateTime();
    // The period starts as yesterday to today. It is set before dateChanged is connected, so
    // periodShown is not called from the constructor.
    dtFrom->setDate(now.date().addDays(-1));
    dtTo->setDate(now.date());

    // The commands are brought up to date before the menu opens. Qt gives the position for a
    // scroll area in viewport coordinates, so the viewport has to map it to the screen.
    connectGuarded(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) {
                       UpdateTreeCommands();
                       PopupMenu1->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(p));
                   });
    for (QDateEdit* d : {dtFrom, dtTo})
        connectGuarded(d, &QDateEdit::dateChanged, this,
                       [this] { periodShown(dtFrom->date(), dtTo->date()); });
    connectGuarded(btnFind, &QToolButton::clicked, this, &MovTreeFrame::findWare);
    // The frame's export of operations only triggers the archive's own action, so the work stays
    // in the archive.
    connect(m_actions.aExportOpers, &QAction::triggered, fArc1->actions().aGreedToExcel, &QAction::trigger);
    m_actions.aExportOpers->setEnabled(false);
    // Named with its class because an override in a derived class could not run yet from this
    // constructor.
    MovTreeFrame::UpdateTreeCommands();
}

// Joins the user's path, the frame's name and the shape's key name: a frame "fA" with the key name
// "Tree" gives path\fA\Tree.
QString MovTreeFrame::treeKey() const {
    return RegKeyPath() + QLatin1Char('\\') + objectName() + QLatin1Char('\\') + m_treeKeyName;
}

// The tree builds its levels from the NodeKey and NodeParent fields, which rows must therefore
// contain.
void MovTreeFrame::showData(ravel::ClientDataSet& rows, ravel::ClientDataSet& opers) {
    dxDBTreeList1->setDataSet(&rows, movfield::NodeKey, movfield::NodeParent);
    fArc1->SetDataSet(&opers);
}

void MovTreeFrame::loadTreeLayout() {
    movframe::loadLayout(*dxDBTreeList1, *Splitter1, *this, treeKey());
}

// Cuts the tree object's signals to this frame before saving, so nothing it emits from then on
// reaches the frame. The tree and splitter must still exist, so call it before they are destroyed.
void MovTreeFrame::closeTree() {
    disconnect(dxDBTreeList1, nullptr, this, nullptr);
    movframe::saveLayout(*dxDBTreeList1, *Splitter1, *this, treeKey());
}

// Changes the quantity columns only; money keeps its own format. The reserve fields are included
// only where buildColumns made columns for them.
void MovTreeFrame::SetFiguresFormat(const QString& format) {
    for (const QString& field : movframe::figureFields(cbRez != nullptr))
        dxDBTreeList1->setColumnDisplayFormat(dxDBTreeList1->columnByField(field), format);
}

// An invalid date leaves its editor as it was. Each date that really changes calls periodShown, so
// when both change the first call still sees the old end date.
void MovTreeFrame::showPeriod(const QDate& from, const QDate& to) {
    if (from.isValid())
        dtFrom->setDate(from);
    if (to.isValid())
        dtTo->setDate(to);
}

// Runs read with the strip's dates under a wait cursor. The tree is settled after a failure as
// well, before the exception goes on, so it is left collapsed in either case.
void MovTreeFrame::loadTree(const std::function<void(const QDate& from, const QDate& to)>& read) {
    ravel::WaitCursor wait;
    const auto settle = [this] {
        dxDBTreeList1->collapseAll();
        // An empty tree has no first node, so its focus is left alone.
        if (dxDBTreeList1->topNodeCount() > 0)
            dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
    };
    try {
        read(dtFrom->date(), dtTo->date());
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

// Pass MovNodeKeys::None for the key that is not sought. When nothing matches, the tree is left
// without a current node.
void MovTreeFrame::LocateNode(qint64 wareId, qint64 categoryId) {
    MovNodeKeys keys;
    keys.ware = wareId;
    keys.category = categoryId;
    movframe::locate(*dxDBTreeList1, keys, m_fields);
}

MovNodeKeys MovTreeFrame::FocusedKeys() const {
    return movframe::keysOf(*dxDBTreeList1, dxDBTreeList1->currentNode(), m_fields);
}

// Answers a Null value without a node, so callers need not check for a focused row.
Value MovTreeFrame::nodeValue(const TreeListNode* node, const QString& field) const {
    return node ? node->value(dxDBTreeList1->columnByField(field)) : Value();
}

// Without the reserve box its filter counts as off.
MovFilters MovTreeFrame::checkedFilters() const {
    return {cbMove->isChecked(), cbSumm->isChecked(), cbRez && cbRez->isChecked()};
}

QList<QCheckBox*> MovTreeFrame::filterBoxes() const {
    QList<QCheckBox*> boxes{cbMove, cbSumm};
    if (cbRez)
        boxes.append(cbRez);
    return boxes;
}

void MovTreeFrame::UpdateTreeCommands() {
    m_commands->updateForMenu();
}

void MovTreeFrame::findWare() {
    FindWare(
        Value(), searchBusiness(), window(),
        [this](qint64 ware, qint64 category) {
            // A found ware wins over its category: ware 15 with category 3 looks for ware 15
            // alone, while ware 0 with category 3 looks for the category's node.
            LocateNode(ware > 0 ? ware : MovNodeKeys::None, ware > 0 ? MovNodeKeys::None : category);
        },
        false);
}

#include "moc_MovTreeFrame.cpp"
