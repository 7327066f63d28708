/*
 * Shows rows of values as a tree with columns, bands, a footer and a paged print, from nodes added
 * by hand or from a data set. A node holds raw values; its text, colours, font and picture are
 * worked out when the view asks, through the list and its hooks. A bound tree is built anew by
 * rebuild() after a row change, so node pointers do not outlive one. Two flags prevent loops:
 * m_syncing while the current node and the set's cursor follow each other, m_resizing while the
 * list sets widths itself. Printing takes the same columns and open nodes as the screen.
 */
#include "platform/ui/grid/TreeList.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/ShownSum.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/DataGridFooter.h"
#include "platform/ui/grid/DataGridHeader.h"
#include "platform/ui/grid/PrintWidths.h"

#include <QFontMetrics>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ravel {

namespace {

// Keys of different kinds never meet in one key field, so the text is enough to tell them apart.
QString keyText(const Value& v) {
    // A null key gives a null string, which rebuild() tells from a real key when it looks for the
    // node that was current.
    return v.isNull() ? QString() : v.toString();
}

// The tree is a direct child of its list, so one step up finds the list. A node not yet put in a
// tree has none and gives null; data() must cope with that.
TreeList* listOf(const QTreeWidgetItem* item) {
    return item->treeWidget() ? qobject_cast<TreeList*>(item->treeWidget()->parentWidget()) : nullptr;
}

// A look's own text colour holds on a selected row too, where the style would use its highlight text.
class TreeListLookDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        // The base call puts the cell's colour in the palette's Text entry, which a selected row
        // does not use; the same brush is therefore set for HighlightedText.
        if (fg.isValid() && (option->state & QStyle::State_Selected))
            option->palette.setBrush(QPalette::HighlightedText, fg.value<QBrush>());
    }
};

} // namespace

// --- TreeListNode -------------------------------------------------------------------------------------

TreeListNode::TreeListNode(const QVector<Value>& values) : m_values(values) {}

// Writing past the end lengthens the row: column 4 of a node with two values leaves columns 2 and
// 3 at default values. The change is announced to the view, but nothing here sorts the siblings or
// fits the columns again.
void TreeListNode::setValue(int column, const Value& v) {
    if (column < 0)
        return;
    if (column >= m_values.size())
        m_values.resize(column + 1);
    m_values[column] = v;
    emitDataChanged();
}

// Counts the ancestors: 0 for a top node, 2 for a grandchild. Both the fitted width and the
// printed indent are multiples of it.
int TreeListNode::level() const {
    int level = 0;
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

// Nothing shown is stored in the item: text, alignment and look are asked of the list on each
// call, so after a change of format or hook a repaint is enough. Roles not handled here go to the
// base class.
QVariant TreeListNode::data(int column, int role) const {
    TreeList* list = listOf(this);
    switch (role) {
    case Qt::DisplayRole:
        return list ? list->cellText(this, column) : DisplayFormat::formatValue(value(column), QString());
    case Qt::TextAlignmentRole:
        if (list)
            return QVariant::fromValue(list->cellAlignment(column));
        return {};
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!list)
            return QTreeWidgetItem::data(column, role);
        // The look is worked out anew for every one of these three roles, so one painted cell runs
        // the hook several times. A blank cell keeps its background but has no text colour.
        const TreeListCellLook look = list->cellLook(this, column, TreeListTarget::Screen);
        if (role == Qt::BackgroundRole)
            return look.background.isValid() ? QVariant(QBrush(look.background)) : QVariant();
        if (role == Qt::ForegroundRole)
            return look.foreground.isValid() && !look.blank ? QVariant(QBrush(look.foreground)) : QVariant();
        if (!look.bold)
            return QVariant();
        QFont f = list->view()->font();
        f.setBold(true);
        return f;
    }
    case Qt::DecorationRole: {
        if (!list)
            return QTreeWidgetItem::data(column, role);
        // The picture belongs to the column that stands first on the screen, not to column 0:
        // after the user drags another column to the front, the picture moves there with the
        // arrows.
        const QVector<int> shown = list->visibleColumns();
        if (shown.isEmpty() || shown.first() != column ||
            list->cellLook(this, column, TreeListTarget::Screen).blank)
            return QVariant();
        const QIcon icon = list->rowPicture(this);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

// Called by the view's sort, which tells its column through sortColumn(). It compares the raw
// values, not the shown texts. The cast holds only as long as the tree contains nothing but
// TreeListNode items.
bool TreeListNode::operator<(const QTreeWidgetItem& other) const {
    const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
    return Value::compare(value(col), static_cast<const TreeListNode&>(other).value(col), true) < 0;
}

// --- TreeList ---------------------------------------------------------------------------------------------

namespace {

// The arrows and the indentation of the levels go in the first column shown: in a hidden one (a tree whose
// key columns come first) no level could be told from another.
void placeTreeDecoration(QTreeWidget& tree) {
    // Walks the sections from left to right as they stand on the screen. It has to run after each
    // change of order or visibility; with every column hidden the old place is kept.
    const QHeaderView& header = *tree.header();
    for (int v = 0; v < header.count(); ++v) {
        const int logical = header.logicalIndex(v);
        if (!header.isSectionHidden(logical)) {
            if (tree.treePosition() != logical)
                tree.setTreePosition(logical);
            return;
        }
    }
}

} // namespace

TreeList::TreeList(QWidget* parent) : QWidget(parent) {
    m_tree = new QTreeWidget(this);
    // The header must exist before the footer, which is built on it, and before the connections
    // below.
    m_header = new DataGridHeader(m_tree);
    m_header->setSectionsMovable(true);
    m_header->setStretchLastSection(false);
    m_tree->setHeader(m_header);
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { placeTreeDecoration(*m_tree); });
    // A width the user drags stays.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical) {
        // Widths set through resizeColumn() must not count here, or fitColumns() would pin a
        // column at its first widening. The range check covers the single column that
        // clearColumns() leaves in the tree without a flag.
        if (!m_resizing && logical >= 0 && logical < m_widthFixed.size())
            m_widthFixed[logical] = true;
    });
    m_tree->setColumnCount(0);
    // With uniform heights the view can size its rows from one of them and need not measure every
    // node.
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setItemDelegate(new TreeListLookDelegate(m_tree));
    m_footer = new DataGridFooter(m_header, this);
    // The footer gets its texts and alignment through these callbacks, so the methods below only
    // ask it to update() when nodes, columns or footers change.
    m_footer->setTextFunction([this](int logical, int) { return footerText(logical); });
    m_footer->setAlignFunction([this](int logical) { return cellAlignment(logical); });
    // The tree's columns begin inside its frame while the footer begins at the list's edge; the
    // offset brings the two in line.
    m_footer->setLeftOffset(m_tree->frameWidth());
    // The footer lies outside the scrolled view and would stay behind its columns when they are
    // scrolled sideways.
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            [this] { m_footer->update(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree);
    layout->addWidget(m_footer);
    setFocusProxy(m_tree);

    // The set's cursor follows only when the change did not come from the list's own work under
    // m_syncing. The signal goes out in either case, and its node is null when no node is current.
    connectGuarded(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        auto* node = static_cast<TreeListNode*>(cur);
        if (!m_syncing)
            syncDataSetCursor(node);
        Q_EMIT currentNodeChanged(node);
    });
    connectGuarded(m_header, &DataGridHeader::titleClicked, this, [this](int logical) {
        // Clicks on one title alternate: the first sorts ascending, the second descending, the
        // third ascending again. A click on another title starts with ascending.
        sortBy(logical, logical == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                     : Qt::AscendingOrder);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Q_EMIT nodeDoubleClicked(static_cast<TreeListNode*>(item)); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        scheduleFit(); // the nodes below, one level deeper, may need more room
        Q_EMIT nodeExpanded(static_cast<TreeListNode*>(item));
    });
}

TreeList::~TreeList() = default;

// The index returned is what a column's band field refers to. The captions are written again
// because columns may already name this index.
int TreeList::addBand(const QString& caption) {
    m_bands.append({caption, true});
    updateHeader();
    return static_cast<int>(m_bands.size()) - 1;
}

// A column shows when both it and its band are visible. Only the band's flag changes here, so
// showing the band again brings back just the columns that were visible in their own right.
void TreeList::setBandVisible(int band, bool visible) {
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].visible = visible;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].band == band)
            m_tree->setColumnHidden(c, !(visible && m_columns[c].visible));
    }
    placeTreeDecoration(*m_tree);
    m_footer->update();
}

// Takes the nodes and bands away too, not only the columns. Column and band numbers handed out
// before have no meaning afterwards.
void TreeList::clearColumns() {
    m_tree->clear();
    m_columns.clear();
    m_widthFixed.clear();
    m_bands.clear();
    // The tree keeps one untitled column that has no entry in m_columns. Column 0 can thus still
    // be asked for, and isColumnVisible(), footerValue() and cellAlignment() must check their
    // argument against m_columns.
    m_tree->setColumnCount(1);
    m_tree->headerItem()->setText(0, QString());
    m_footer->update();
}

// m_columns and m_widthFixed are parallel lists and grow together. The width given is a starting
// one: its flag stays false, so a later fit may widen the column, unlike a width from
// setColumnWidth().
int TreeList::addColumn(const TreeListColumn& column) {
    m_columns.append(column);
    m_widthFixed.append(false);
    const int col = static_cast<int>(m_columns.size()) - 1;
    m_tree->setColumnCount(static_cast<int>(m_columns.size()));
    updateHeader();
    resizeColumn(col, column.width);
    m_tree->setColumnHidden(col, !isColumnVisible(col));
    placeTreeDecoration(*m_tree);
    return col;
}

int TreeList::addColumn(const QString& caption, const QString& fieldName, int band, int width) {
    TreeListColumn c;
    c.caption = caption;
    c.fieldName = fieldName;
    c.band = band;
    c.width = width;
    return addColumn(c);
}

// Letter case is ignored and the first match wins; -1 means that no column shows the field.
int TreeList::columnByField(const QString& fieldName) const {
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The wish is kept even while the band is hidden, and takes effect once the band is shown.
void TreeList::setColumnVisible(int col, bool visible) {
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].visible = visible;
    m_tree->setColumnHidden(col, !isColumnVisible(col));
    placeTreeDecoration(*m_tree);
    m_footer->update();
}

void TreeList::setColumnCaption(int col, const QString& caption) {
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].caption = caption;
    updateHeader();
}

bool TreeList::isColumnVisible(int col) const {
    if (col < 0 || col >= m_columns.size())
        return false;
    const int band = m_columns[col].band;
    // A band number outside the list counts as no band, so such a column depends on its own flag
    // alone.
    return m_columns[col].visible && (band < 0 || band >= m_bands.size() || m_bands[band].visible);
}

// A width set here counts as a choice, like one dragged by the user: fitColumns() leaves the
// column alone from now on.
void TreeList::setColumnWidth(int col, int width) {
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].width = width;
    resizeColumn(col, width);
    m_widthFixed[col] = true;
}

int TreeList::columnWidth(int col) const {
    return m_tree->columnWidth(col);
}

// Every width the list sets itself goes through here, so that the header's sectionResized is not
// taken for the user's drag. The old flag is put back rather than cleared, which keeps an outer
// call's mark intact.
void TreeList::resizeColumn(int col, int width) {
    const bool was = m_resizing;
    m_resizing = true;
    m_tree->setColumnWidth(col, width);
    m_resizing = was;
}

// Many requests in one turn of the event loop end in one fit: adding a thousand nodes in a loop
// measures them once, after the loop. The call is bound to this object and is dropped if the list
// dies first.
void TreeList::scheduleFit() {
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the fit, so that a request made while fitting is queued anew and not
            // lost.
            m_fitPending = false;
            fitColumns();
        },
        Qt::QueuedConnection);
}

// Fits at once instead of through the queue, so the columns have their widths before the first
// paint.
void TreeList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitColumns();
}

// The nodes a column is fitted to: those shown from the top, a few screenfuls at most, so that a tree of
// thousands of nodes costs no more than its first pages.
void TreeList::fitColumns() {
    constexpr int fitNodes = 200;
    QVector<TreeListNode*> nodes;
    for (TreeListNode* n : displayedNodes()) {
        if (nodes.size() >= fitNodes)
            break;
        nodes.append(n);
    }
    for (int col = 0; col < m_columns.size(); ++col) {
        // Columns with a chosen width and hidden ones are left as they are.
        if (m_widthFixed.value(col) || !isColumnVisible(col))
            continue;
        // A fit only widens. A column 80 wide becomes 130 when its texts need 130, but stays at 80
        // when they need 50, so columns do not jump about as branches open and close.
        if (const int fitted = fittedWidth(col, nodes); fitted > m_tree->columnWidth(col))
            resizeColumn(col, fitted);
    }
    m_footer->update();
}

// Takes the widest of the caption, the texts of the given nodes and the footer, and cuts the
// result at MaxFittedWidth. Cells are measured by the same rules by which cellText() shows them,
// in bold where the look is bold.
int TreeList::fittedWidth(int col, const QVector<TreeListNode*>& nodes) const {
    constexpr int padding = 12;
    constexpr int titleExtra = 24; // the sort marker beside the caption
    const QFontMetrics fm = m_tree->fontMetrics();
    QFont boldFont = m_tree->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    int width = fm.horizontalAdvance(m_columns[col].caption) + titleExtra;
    // The first column shown holds the branches, one step per level, and the row's picture.
    const bool first = m_tree->treePosition() == col;
    // Without an icon size of its own the tree uses the style's small icon; 4 pixels separate the
    // picture from the text.
    const int picture = m_tree->iconSize().width() > 0 ? m_tree->iconSize().width() + 4
                                                       : style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
    for (const TreeListNode* node : nodes) {
        // The result is capped anyway, so further nodes could change nothing.
        if (width >= MaxFittedWidth)
            break;
        // A spanned text runs on over the other columns and needs no room of its own in the first.
        if (first && node->isFirstColumnSpanned())
            continue;
        const TreeListCellLook look = cellLook(node, col, TreeListTarget::Screen);
        const QString text = look.blank ? QString() : look.hasText ? look.text : formattedText(node, col);
        int w = (look.bold ? bold : fm).horizontalAdvance(text) + padding;
        // One step more than the level, as a top node has room for its arrow too. With an
        // indentation of 20, an 80 pixel text on level 2 needs 80 + 12 + 60 = 152, and 172 with a
        // 16 pixel picture.
        if (first)
            w += m_tree->indentation() * (node->level() + 1) + (rowPicture(node).isNull() ? 0 : picture);
        width = qMax(width, w);
    }
    if (footerVisible() && m_columns[col].footer != TreeListColumn::Footer::None)
        width = qMax(width, fm.horizontalAdvance(footerText(col)) + padding);
    return qMin(width, int(MaxFittedWidth));
}

void TreeList::setColumnFooter(int col, TreeListColumn::Footer footer) {
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].footer = footer;
    m_footer->update();
}

// The nodes hold no formatted text, so painting again is all that the new format takes.
void TreeList::setColumnDisplayFormat(int col, const QString& format) {
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].displayFormat = format;
    m_tree->viewport()->update();
}

// Gives column numbers in the order seen on the screen: with column 2 dragged to the front of
// three, the result is 2, 0, 1. The row picture and the whole print rely on this order.
QVector<int> TreeList::visibleColumns() const {
    QVector<int> out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (isColumnVisible(logical))
            out.append(logical);
    }
    return out;
}

// Band and column caption are joined by a bar, as in "Stock|Count"; a column without a band, or in
// one without a caption, gives its caption alone. The column must exist.
QString TreeList::headerCaption(int col) const {
    const TreeListColumn& c = m_columns.at(col);
    if (c.band >= 0 && c.band < m_bands.size() && !m_bands[c.band].caption.isEmpty())
        return m_bands[c.band].caption + QLatin1Char('|') + c.caption;
    return c.caption;
}

// Column -1 is allowed: it takes the marker off every title and leaves the nodes in their present
// order. The data set is not sorted, only the tree.
void TreeList::sortBy(int col, Qt::SortOrder order) {
    if (col < -1 || col >= m_columns.size())
        return;
    m_sortColumn = col;
    m_sortOrder = order;
    QTreeWidgetItem* h = m_tree->headerItem();
    // The marker is 2 for ascending, 1 for descending and 0 for none; all columns are written, so
    // the one sorted before loses its marker.
    for (int c = 0; c < m_columns.size(); ++c)
        h->setData(c, DataGridHeader::SortMarkerRole, c != col ? 0 : order == Qt::AscendingOrder ? 2 : 1);
    applySort();
    Q_EMIT sortChanged(col, order);
}

// The view's own sort keeps the current and the expanded nodes; siblings of one parent are ordered apart.
void TreeList::applySort() {
    // Called by sortBy() and at the end of a rebuild. addNode() does not call it: a node added by
    // hand goes to the end of its siblings.
    if (m_sortColumn >= 0)
        m_tree->sortItems(m_sortColumn, m_sortOrder);
}

void TreeList::updateHeader() {
    QTreeWidgetItem* h = m_tree->headerItem();
    for (int c = 0; c < m_columns.size(); ++c)
        h->setText(c, headerCaption(c));
}

// The tree owns the node. The pointer is good until the node or an ancestor is deleted, the tree
// is cleared, or a bound list is built again. A null parent makes a top node.
TreeListNode* TreeList::addNode(TreeListNode* parent, const QVector<Value>& values,
                                const QVariant& userData) {
    auto* node = new TreeListNode(values);
    node->setUserData(userData);
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    m_footer->update();
    scheduleFit();
    return node;
}

void TreeList::clear() {
    m_tree->clear();
    m_footer->update();
}

int TreeList::topNodeCount() const {
    return m_tree->topLevelItemCount();
}

// Null for an index outside the top level.
TreeListNode* TreeList::topNode(int i) const {
    return static_cast<TreeListNode*>(m_tree->topLevelItem(i));
}

// Each node comes before its children, and collapsed branches are included. The walk is a
// std::function because a lambda cannot call itself by name.
QVector<TreeListNode*> TreeList::allNodes() const {
    QVector<TreeListNode*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out.append(static_cast<TreeListNode*>(item));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i));
    return out;
}

// The nodes in the order they stand on the screen, going below a node only where it is expanded. A
// given branch is itself part of the result, even if it lies under a collapsed parent. Fitting and
// printing both start from this list.
QVector<TreeListNode*> TreeList::displayedNodes(TreeListNode* branch) const {
    QVector<TreeListNode*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out.append(static_cast<TreeListNode*>(item));
        if (!item->isExpanded())
            return;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    if (branch) {
        walk(branch);
        return out;
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i));
    return out;
}

// Returns the first match in the order of allNodes(), whether or not its branch is open, and null
// when there is none.
TreeListNode* TreeList::findNode(const std::function<bool(const TreeListNode*)>& match) const {
    for (TreeListNode* n : allNodes()) {
        if (match(n))
            return n;
    }
    return nullptr;
}

// Deleting an item takes it out of its tree and deletes its children as well, so pointers to
// anything below it are dead too. Null is harmless to delete.
void TreeList::deleteNode(TreeListNode* node) {
    delete node;
    m_footer->update();
}

void TreeList::expandAll() {
    m_tree->expandAll();
}
void TreeList::collapseAll() {
    m_tree->collapseAll();
}

void TreeList::setExpanded(TreeListNode* node, bool expanded) {
    if (node)
        node->setExpanded(expanded);
}

// Works on every level below the node, where setExpanded() changes just the one. After a collapse
// here, opening the node again shows only its direct children.
void TreeList::setBranchExpanded(TreeListNode* node, bool expanded) {
    if (!node)
        return;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        item->setExpanded(expanded);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    walk(node);
}

bool TreeList::isExpanded(const TreeListNode* node) const {
    return node && node->isExpanded();
}

// Opens the ancestors but not the node itself, then scrolls to it. Null does nothing.
void TreeList::makeVisible(TreeListNode* node) {
    for (QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        p->setExpanded(true);
    if (node)
        m_tree->scrollToItem(node);
}

TreeListNode* TreeList::currentNode() const {
    return static_cast<TreeListNode*>(m_tree->currentItem());
}

// Null leaves the tree without a current node.
void TreeList::setCurrentNode(TreeListNode* node) {
    if (node)
        makeVisible(node);
    m_tree->setCurrentItem(node);
}

// --- data-bound mode -----------------------------------------------------------------------------------

void TreeList::setDataSet(ClientDataSet* ds, const QString& keyField, const QString& parentField) {
    // Signals of the former set must not build the tree again from the new one.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_keyField = keyField;
    m_parentField = parentField;
    if (ds) {
        // Any row change builds the whole tree again, as it may alter a key or a parent and so
        // move entire branches. A mere move of the cursor only changes the current node.
        connect(ds, &ClientDataSet::dataReset, this, &TreeList::rebuild);
        connect(ds, &ClientDataSet::rowInserted, this, &TreeList::rebuild);
        connect(ds, &ClientDataSet::rowRemoved, this, &TreeList::rebuild);
        connect(ds, &ClientDataSet::rowChanged, this, &TreeList::rebuild);
        connect(ds, &ClientDataSet::currentChanged, this, &TreeList::followDataSetCursor);
        // The set dies with its owner, a window's model say, before the window's widgets: a node change told
        // now would run the owner's slots on a half-destroyed object.
        connect(ds, &QObject::destroyed, this, [this] {
            const QSignalBlocker quiet(this);
            clear();
        });
    }
    // With a null set this returns at once, and the nodes present stay.
    rebuild();
}

// Adds a column for each visible field that has none yet, so columns set up by hand keep their
// settings and place.
void TreeList::addFieldColumns() {
    if (!m_ds)
        return;
    for (int f = 0; f < m_ds->fieldCount(); ++f) {
        const Field* field = m_ds->field(f);
        if (field->visible() && columnByField(field->fieldName()) < 0)
            addColumn(field->displayLabel(), field->fieldName(), -1,
                      qBound(40, field->displayWidth() * 8, 300));
    }
    // The nodes hold one value per column, taken when they are built, so new columns are filled by
    // building again.
    rebuild();
}

// Bound nodes carry their key as user data. Keys are compared as text, and the search walks the
// tree from its start on each call.
TreeListNode* TreeList::nodeByKey(const Value& key) const {
    const QString k = keyText(key);
    return findNode([&](const TreeListNode* n) { return keyText(Value::fromVariant(n->userData())) == k; });
}

// Saves what the user sees, makes one node per visible row, links the nodes by key, then restores
// order, open branches and the current node. An inactive set or an unknown key field leaves an
// empty tree.
void TreeList::rebuild() {
    if (!m_ds)
        return;
    const int keyIdx = m_ds->fieldIndex(m_keyField);
    const int parentIdx = m_ds->fieldIndex(m_parentField);
    // Keep what the user sees: the current node and the expanded ones, by key.
    QString currentKey;
    if (TreeListNode* cur = currentNode())
        currentKey = keyText(Value::fromVariant(cur->userData()));
    QSet<QString> expanded;
    for (TreeListNode* n : allNodes()) {
        if (n->isExpanded())
            expanded.insert(keyText(Value::fromVariant(n->userData())));
    }
    const bool hadNodes = m_tree->topLevelItemCount() > 0;

    // Clearing the tree and choosing the current node both report a changed node; without the flag
    // this would move the set's cursor in the middle of handling the set's own signal.
    m_syncing = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    if (m_ds->active() && keyIdx >= 0) {
        QVector<int> fieldOf(m_columns.size(), -1);
        // Fields are looked up once per column, not once per cell. A column without a field keeps
        // -1, and its cells keep their default values.
        for (int c = 0; c < m_columns.size(); ++c)
            fieldOf[c] = m_columns[c].fieldName.isEmpty() ? -1 : m_ds->fieldIndex(m_columns[c].fieldName);
        const int rows = m_ds->visibleRowCount();
        QVector<TreeListNode*> nodes(rows);
        QHash<QString, TreeListNode*> byKey;
        byKey.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<Value> values(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c) {
                if (fieldOf[c] >= 0)
                    values[c] = m_ds->valueAt(r, fieldOf[c]);
            }
            auto* node = new TreeListNode(values);
            const Value key = m_ds->valueAt(r, keyIdx);
            node->setUserData(key.toVariant());
            nodes[r] = node;
            // When two rows share a key, the later one takes the place in the table: both are
            // shown, but children go under the later.
            byKey.insert(keyText(key), node);
        }
        // Linking needs a second pass, since a child's row may come before its parent's.
        for (int r = 0; r < rows; ++r) {
            TreeListNode* node = nodes[r];
            TreeListNode* parent = nullptr;
            if (parentIdx >= 0) {
                const Value pk = m_ds->valueAt(r, parentIdx);
                // A null parent key, or one that no visible row has, leaves the node at the top,
                // so a filtered-out parent does not take its children with it.
                if (!pk.isNull())
                    parent = byKey.value(keyText(pk));
            }
            // A parent chain that leads back to the node would hide it: such a node stays on top.
            for (QTreeWidgetItem* p = parent; p; p = p->parent()) {
                // If A names B as its parent and B names A, A is put under B first; for B the
                // chain A, B then reaches B itself, so B stays on top with A below it. A row that
                // names itself is caught at the first step.
                if (p == node) {
                    parent = nullptr;
                    break;
                }
            }
            if (parent)
                parent->addChild(node);
        }
        // The linked branches enter the tree in one call, as one insertion. Until then the nodes
        // belong to no tree and would not take an expanded state, so that is restored further
        // down.
        QList<QTreeWidgetItem*> top;
        for (TreeListNode* n : nodes) {
            if (!n->parent())
                top.append(n);
        }
        m_tree->addTopLevelItems(top);
        applySort();
        if (hadNodes) {
            for (TreeListNode* n : allNodes()) {
                if (expanded.contains(keyText(Value::fromVariant(n->userData()))))
                    n->setExpanded(true);
            }
        }
        // The node that was current wins, found by its key. If its row is gone, or the tree was
        // empty before, the row at the set's cursor is taken.
        TreeListNode* cur = hadNodes && !currentKey.isNull() ? byKey.value(currentKey) : nullptr;
        if (!cur) {
            const int row = m_ds->currentRow();
            if (row >= 0 && row < rows)
                cur = nodes[row];
        }
        if (cur)
            m_tree->setCurrentItem(cur);
    }
    m_tree->setUpdatesEnabled(true);
    m_syncing = false;
    m_footer->update();
    scheduleFit();
}

// Moves the set to the current node's row by its key.
void TreeList::syncDataSetCursor(TreeListNode* node) {
    if (!m_ds || !node || !m_ds->active())
        return;
    // The set answers with currentChanged; the flag makes followDataSetCursor() ignore this echo.
    m_syncing = true;
    m_ds->locate(m_keyField, Value::fromVariant(node->userData()));
    m_syncing = false;
}

// The opposite way to syncDataSetCursor(): finds the node of the set's current row by key and
// makes it current, opening its ancestors.
void TreeList::followDataSetCursor() {
    if (m_syncing || !m_ds)
        return;
    const int row = m_ds->currentRow();
    const int keyIdx = m_ds->fieldIndex(m_keyField);
    if (row < 0 || keyIdx < 0 || row >= m_ds->visibleRowCount())
        return;
    TreeListNode* node = nodeByKey(m_ds->valueAt(row, keyIdx));
    // A row that has no node leaves the current node as it is, and a node already current is not
    // set again, which would scroll to it for nothing.
    if (node && node != currentNode()) {
        m_syncing = true;
        setCurrentNode(node);
        m_syncing = false;
    }
}

// --- footer --------------------------------------------------------------------------------------------

void TreeList::setFooterVisible(bool on) {
    m_footer->setRowCount(on ? 1 : 0);
    // Footer texts count in fittedWidth() only while the footer is shown, so showing it may ask
    // for wider columns.
    scheduleFit();
}

bool TreeList::footerVisible() const {
    return m_footer->rowCount() > 0;
}

// Adds up or counts the values that are not null. With a footer field and an active set it reads
// that field from each visible row; otherwise it reads the nodes. A column without a footer, or
// one that does not exist, gives a null value.
Value TreeList::footerValue(int col) const {
    if (col < 0 || col >= m_columns.size() || m_columns[col].footer == TreeListColumn::Footer::None)
        return Value();
    qint64 count = 0;
    // The figures as the cells show them: a reader's sum of the column and the footer agree.
    ShownSum sum(cellFormat(col));
    const auto take = [&count, &sum](const Value& v) {
        if (v.isNull())
            return;
        ++count;
        sum.add(v);
    };
    if (!m_columns[col].footerField.isEmpty() && m_ds && m_ds->active()) {
        const int f = m_ds->fieldIndex(m_columns[col].footerField);
        for (int r = 0; f >= 0 && r < m_ds->visibleRowCount(); ++r)
            take(m_ds->valueAt(r, f));
    } else {
        for (TreeListNode* n : allNodes())
            if (n->childCount() == 0)
                take(n->value(col));
    }
    if (m_columns[col].footer == TreeListColumn::Footer::Count)
        return Value(count);
    const Value total = sum.total();
    return total.isNull() ? Value() : Value(total.toDouble());
}

// Formats a Float by the footer's own format, else by that of the cells, else with two decimals.
// Other kinds are shown as plain text.
QString TreeList::footerText(int col) const {
    const Value v = footerValue(col);
    if (v.isNull())
        return QString();
    if (v.kind() == Value::Kind::Float) {
        // A sum is shown as its cells are, unless the column gives its footer a format of its own.
        QString format = m_columns[col].footerFormat;
        if (format.isEmpty())
            format = cellFormat(col);
        return DisplayFormat::formatFloat(v.asFloat(), format.isEmpty() ? QStringLiteral("0.00") : format);
    }
    return v.toString();
}

// --- layout --------------------------------------------------------------------------------------------

QString TreeList::columnName(int col) const {
    // The name by which a saved layout finds its column again. A column without a field goes by
    // its caption, so changing that caption cuts it off from layouts saved before.
    const TreeListColumn& c = m_columns.at(col);
    return c.fieldName.isEmpty() ? c.caption : c.fieldName;
}

QByteArray TreeList::saveLayout() const {
    QJsonArray cols;
    for (int c = 0; c < m_columns.size(); ++c) {
        QJsonObject o;
        o[QStringLiteral("name")] = columnName(c);
        // A hidden column measures 0 in the tree; its remembered width is saved instead, so that
        // it comes back at a usable size.
        o[QStringLiteral("width")] = m_tree->columnWidth(c) > 0 ? m_tree->columnWidth(c) : m_columns[c].width;
        // The column's own flag, not whether it can be seen: the bands' flags are saved apart, and
        // mixing them would leave columns hidden after their band is shown.
        o[QStringLiteral("visible")] = m_columns[c].visible;
        o[QStringLiteral("pos")] = m_header->visualIndex(c);
        cols.append(o);
    }
    QJsonArray bands;
    for (const TreeListBand& b : m_bands) {
        QJsonObject o;
        o[QStringLiteral("caption")] = b.caption;
        o[QStringLiteral("visible")] = b.visible;
        bands.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("columns")] = cols;
    root[QStringLiteral("bands")] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// False only when the data is no JSON object. Saved columns that no longer exist are passed over,
// and columns the layout does not name keep their settings.
bool TreeList::restoreLayout(const QByteArray& layout) {
    const QJsonDocument doc = QJsonDocument::fromJson(layout);
    if (!doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    QMap<int, int> positions; // saved position -> column
    for (const QJsonValue& v : root.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        int col = -1;
        for (int c = 0; c < m_columns.size() && col < 0; ++c) {
            if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                col = c;
        }
        if (col < 0)
            continue;
        // A stored width does not tell the user's choice from a fit to the texts of its day: it still
        // widens to longer texts.
        if (o.contains(QStringLiteral("width"))) {
            m_columns[col].width = o.value(QStringLiteral("width")).toInt();
            resizeColumn(col, m_columns[col].width);
        }
        if (o.contains(QStringLiteral("visible")))
            setColumnVisible(col, o.value(QStringLiteral("visible")).toBool());
        const int pos = o.value(QStringLiteral("pos")).toInt(-1);
        // A place outside the present columns is ignored; if two columns claim one place, the
        // later one takes it.
        if (pos >= 0 && pos < m_columns.size())
            positions.insert(pos, col);
    }
    // The map runs from the lowest place up. With every place saved, a section moved to place 2
    // comes from there or further right, so places 0 and 1, already set, are not disturbed.
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        m_header->moveSection(m_header->visualIndex(it.value()), it.key());
    const QJsonArray bands = root.value(QStringLiteral("bands")).toArray();
    for (int b = 0; b < bands.size() && b < m_bands.size(); ++b) {
        const QJsonObject o = bands[b].toObject();
        // A band must match in both number and caption, so flags saved for another set of bands
        // are not applied to the wrong one.
        if (o.value(QStringLiteral("caption")).toString() == m_bands[b].caption)
            setBandVisible(b, o.value(QStringLiteral("visible")).toBool(true));
    }
    return true;
}

// --- look ------------------------------------------------------------------------------------------------

void TreeList::setCellLookHook(CellLookHook hook) {
    m_lookHook = std::move(hook);
    // The hook is asked afresh at each paint, so painting again puts the new looks in place.
    m_tree->viewport()->update();
}

void TreeList::setRowPictureHook(RowPictureHook hook) {
    m_pictureHook = std::move(hook);
    m_tree->viewport()->update();
}

// The hook fills in a plain look; without a hook the plain look stands. The target lets it answer
// differently for screen and paper. It runs for each cell and role painted, so it has to be quick.
TreeListCellLook TreeList::cellLook(const TreeListNode* node, int col, TreeListTarget target) const {
    TreeListCellLook look;
    if (m_lookHook && node)
        m_lookHook(node, col, target, look);
    return look;
}

QIcon TreeList::rowPicture(const TreeListNode* node) const {
    return m_pictureHook && node ? m_pictureHook(node) : QIcon();
}

// --- print -----------------------------------------------------------------------------------------------

QVector<TreeListPrintedRow> TreeList::printedRows() const {
    const QVector<int> cols = visibleColumns();
    QVector<TreeListPrintedRow> out;
    for (const TreeListNode* n : displayedNodes()) {
        TreeListPrintedRow row;
        row.level = n->level();
        for (int c : cols) {
            const TreeListCellLook look = cellLook(n, c, TreeListTarget::Print);
            row.texts.append(look.blank ? QString() : look.hasText ? look.text : formattedText(n, c));
            row.looks.append(look);
        }
        // The test for columns has to come before the first look is read, as a row without columns
        // has none.
        row.picture =
            m_print.pictures && !cols.isEmpty() && !row.looks.first().blank && !rowPicture(n).isNull();
        out.append(row);
    }
    return out;
}

// Joins neighbouring columns of one band into one entry. Columns of bands 0, 0, -1, 1, 0 give four
// entries besides none merged across: 0 over two columns, then -1, 1 and 0 over one each, so a
// band split by dragging has its caption twice.
QVector<TreeListPrintedBand> TreeList::printedBands() const {
    QVector<TreeListPrintedBand> out;
    const QVector<int> cols = visibleColumns();
    // A value that no band number takes here, so the first column starts an entry.
    int prev = -2;
    for (int i = 0; i < cols.size(); ++i) {
        const int band = m_columns[cols[i]].band;
        if (band >= 0 && band == prev) {
            ++out.last().count;
            continue;
        }
        prev = band;
        out.append({band >= 0 && band < m_bands.size() ? m_bands[band].caption : QString(), i, 1});
    }
    return out;
}

void TreeList::applyPageSetup(QPrinter* printer) const {
    printer->setPageSize(m_print.pageSize);
    printer->setPageOrientation(m_print.orientation);
    printer->setPageMargins(m_print.marginsMm, QPageLayout::Millimeter);
}

// Page size and margins must be set before the painter begins. Returns the number of pages, or 0
// when the printer cannot be painted on.
int TreeList::print(QPrinter* printer) const {
    applyPageSetup(printer);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    const int pages = renderPages(printer, &painter);
    painter.end();
    return pages;
}

// The dialog belongs to the parent given, or to the list. Each time it asks for its pages, the
// tree is printed anew in its present state.
QPrintPreviewDialog* TreeList::createPrintPreview(QWidget* parent) {
    auto* dlg = new QPrintPreviewDialog(parent ? parent : this);
    applyPageSetup(dlg->printer());
    connectGuarded(dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { print(p); });
    return dlg;
}

// Lays the rows out in screen pixels, scaled so that the visible columns fit the paper's width.
int TreeList::renderPages(QPrinter* printer, QPainter* painter) const {
    // Rows and nodes come from the same walk over the open nodes, so index r means the same node
    // in both.
    const QVector<int> cols = visibleColumns();
    const QVector<TreeListPrintedRow> rows = printedRows();
    const QVector<TreeListNode*> nodes = displayedNodes();
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Printer dots for one screen pixel at 96 per inch: 6.25 at 600 dots per inch.
    const double toDevice = printer->resolution() / 96.0;
    const QFont base = font();
    const int lineH = QFontMetrics(base).height() + 4;
    const int indent = 16;
    QFont hf = base;
    hf.setBold(true);
    const QVector<TreeListPrintedBand> bands = printedBands();
    const bool anyBand = std::any_of(bands.begin(), bands.end(),
                                     [](const TreeListPrintedBand& b) { return !b.caption.isEmpty(); });
    const double bandH = m_print.bands && anyBand ? lineH : 0;
    // The screen's widths, widened on paper where they cut a text and the page has room: what a column
    // hides on the screen can be dragged into view, not on paper.
    QVector<double> widths;
    QVector<double> needed(cols.size(), 0);
    {
        QFont bold = base;
        bold.setBold(true);
        const QFontMetricsF plainM(base);
        const QFontMetricsF boldM(bold);
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            widths.append(qMax(1, columnWidth(c) > 0 ? columnWidth(c) : m_columns[c].width));
            if (m_print.headers) {
                // Without a row of bands the band's name would be lost, so it is printed as part
                // of the column's caption.
                const QString caption = bandH > 0 ? m_columns[c].caption : headerCaption(c);
                needed[i] = boldM.horizontalAdvance(caption) + 8;
            }
        }
        for (const TreeListPrintedRow& row : rows) {
            for (int i = 0; i < cols.size() && i < row.texts.size(); ++i) {
                if (row.texts[i].isEmpty())
                    continue;
                // Texts are drawn 3 pixels in from either side, so the 8 covers both insets with 2
                // to spare.
                double w = (row.looks.value(i).bold ? boldM : plainM).horizontalAdvance(row.texts[i]) + 8;
                if (i == 0)
                    w += row.level * indent + (row.picture ? lineH : 0);
                needed[i] = qMax(needed[i], w);
            }
        }
        // A band's caption wider than its columns asks the rest of its last column.
        if (bandH > 0) {
            for (const TreeListPrintedBand& b : bands) {
                if (b.caption.isEmpty() || b.count <= 0)
                    continue;
                double sum = 0;
                for (int i = b.first; i < b.first + b.count; ++i)
                    sum += qMax(widths[i], needed[i]);
                // If the caption needs 150 and its two columns come to 60 and 70, the last one is
                // asked for 20 more, 90 in all.
                const double lack = boldM.horizontalAdvance(b.caption) + 8 - sum;
                if (lack > 0)
                    needed[b.first + b.count - 1] =
                        qMax(widths[b.first + b.count - 1], needed[b.first + b.count - 1]) + lack;
            }
        }
        // The paper's width is passed in screen pixels, the unit of the widths.
        widths = widenedForPaper(widths, needed, page.width() / toDevice);
    }
    double total = 0;
    for (double w : widths)
        total += w;
    // Screen size on paper, narrowed when the columns are wider than the paper.
    const double scale = total * toDevice > page.width() && total > 0 ? page.width() / total : toDevice;
    // The page's height in layout units. At 600 dots per inch a page 4800 dots wide holds 768
    // pixels; columns of 960 lower the scale from 6.25 to 5, and a height of 6600 dots then holds
    // 1320 units.
    const double pageH = page.height() / scale;
    // The rows are laid out in screen pixels and scaled onto the paper: a font in points is sized as on the
    // screen, not by the printer's resolution, which the scale already holds.
    const double screenPoints = double(logicalDpiY()) / painter->device()->logicalDpiY();
    // Used for drawing only; measuring keeps the screen's fonts. From a 96 to a 600 dpi device the
    // factor is 0.16: a 10 point font becomes 1.6 points, about 13.3 units high, as on the screen.
    // A font sized in pixels passes unchanged.
    const auto onPaper = [&](QFont f) {
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * screenPoints);
        return f;
    };
    // A text wider than its room goes on more lines and its row grows: paper cannot be dragged wider, and
    // a text cut there (clipped or ended in "…") is lost to its reader.
    const auto linesHeight = [&](const QFont& f, const QString& text) {
        // One line takes lineH, and each line break adds one line spacing.
        return lineH + text.count(QLatin1Char('\n')) * QFontMetricsF(f).lineSpacing();
    };
    QFont titleFont(m_print.titleFont, base.pointSize() + 4);
    titleFont.setBold(true);
    // Centred over the columns when it fits there, else over the page's width.
    const double titleRoom =
        QFontMetricsF(titleFont).horizontalAdvance(m_print.title) <= total ? total : page.width() / scale;
    const QString titleText = wrappedForPaper(titleFont, m_print.title, titleRoom);
    const double titleH =
        m_print.title.isEmpty() ? 0 : std::max<double>(lineH * 2, linesHeight(titleFont, titleText));
    const auto rowHeight = [&](const QString& text) { return linesHeight(hf, text); };
    QStringList bandTexts;
    QVector<double> bandWidths;
    double bandRowH = 0;
    if (bandH > 0) {
        bandRowH = lineH;
        // Runs on from band to band: the entries cover the visible columns from left to right
        // without a gap.
        int i = 0;
        for (const TreeListPrintedBand& b : bands) {
            double w = 0;
            for (; i < b.first + b.count; ++i)
                w += widths[i];
            bandWidths.append(w);
            bandTexts.append(wrappedForPaper(hf, b.caption, w - 6));
            bandRowH = qMax(bandRowH, rowHeight(bandTexts.last()));
        }
    }
    QStringList headTexts;
    double headH = 0;
    if (m_print.headers) {
        headH = lineH;
        for (int i = 0; i < cols.size(); ++i) {
            const QString caption = bandH > 0 ? m_columns[cols[i]].caption : headerCaption(cols[i]);
            headTexts.append(wrappedForPaper(hf, caption, widths[i] - 6));
            headH = qMax(headH, rowHeight(headTexts.last()));
        }
    }

    // Each cell's lines in its text's room (the first column's less its indent and picture), and each
    // row as tall as its tallest cell.
    QVector<QStringList> cellTexts(rows.size());
    QVector<double> rowHeights(rows.size(), lineH);
    // A row no taller than a page below its captions: the lines past it would run off the paper.
    const int pageLines =
        std::max(1, int((pageH - titleH - bandRowH - headH - lineH) / QFontMetricsF(base).lineSpacing()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        const TreeListPrintedRow& row = rows[r];
        for (int i = 0; i < cols.size(); ++i) {
            double room = widths[i] - 6;
            // The room taken off here must equal the indent and picture space used when the cell
            // is drawn below, or the wrapped lines would not fit.
            if (i == 0)
                room -= row.level * indent + (row.picture ? lineH : 0);
            QFont f = base;
            f.setBold(row.looks.value(i).bold);
            // Example for the limit: a page of 1000 with a title of 40, headers of 20, lineH 20
            // and a spacing of 16 gives 920 / 16 = 57, plus 1, so 58 lines. They take 20 + 57 * 16
            // = 932 of the 940 left.
            cellTexts[r].append(wrappedForPaper(f, row.texts.value(i), room, pageLines));
            rowHeights[r] = std::max(rowHeights[r], linesHeight(f, cellTexts[r].last()));
        }
    }
    const auto cellRect = [&](int i, double x, double y, double h) { return QRectF(x, y, widths[i], h); };
    const auto drawFrame = [&](const QRectF& r) {
        if (!m_print.gridLines)
            return;
        painter->setPen(Qt::gray);
        painter->drawRect(r);
    };
    // Filled anew by each print: for every page its first row and the number of rows on it.
    m_printedPages.clear();
    int pages = 0;
    int r = 0;
    // The body runs at least once, so an empty tree still prints a page with its title and
    // captions.
    do {
        // The painter starts on the first page; only later ones have to be opened.
        if (pages > 0)
            printer->newPage();
        ++pages;
        // Each page sets its scale from the saved state; without the restore at its end the scales
        // would multiply from page to page.
        painter->save();
        painter->scale(scale, scale);
        double y = 0;
        if (titleH > 0) {
            painter->setFont(onPaper(titleFont));
            painter->setPen(Qt::black);
            painter->drawText(QRectF(0, 0, titleRoom, titleH), Qt::AlignHCenter | Qt::AlignVCenter,
                              titleText);
            y += titleH;
        }
        if (bandH > 0) {
            painter->setFont(onPaper(hf));
            double x = 0;
            for (int b = 0; b < bands.size(); ++b) {
                const double w = bandWidths[b];
                const QRectF rect(x, y, w, bandRowH);
                painter->fillRect(rect, QColor(0xc0, 0xc0, 0xc0));
                drawFrame(rect);
                painter->setPen(Qt::black);
                painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, bandTexts[b]);
                x += w;
            }
            y += bandRowH;
        }
        if (headH > 0) {
            painter->setFont(onPaper(hf));
            double x = 0;
            for (int i = 0; i < cols.size(); ++i) {
                const QRectF rect(x, y, widths[i], headH);
                painter->fillRect(rect, QColor(0xc0, 0xc0, 0xc0));
                drawFrame(rect);
                painter->setPen(Qt::black);
                painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, headTexts[i]);
                x += rect.width();
            }
            y += headH;
        }
        const int first = r;
        // The first row of a page is drawn even if it is too tall. Otherwise r would never move on
        // and the loop would print empty pages for ever.
        while (r < rows.size() && (y + rowHeights[r] <= pageH || r == first)) {
            const TreeListPrintedRow& row = rows[r];
            double x = 0;
            for (int i = 0; i < cols.size(); ++i) {
                const QRectF rect = cellRect(i, x, y, rowHeights[r]);
                x += rect.width();
                const TreeListCellLook& look = row.looks[i];
                if (look.background.isValid())
                    painter->fillRect(rect, look.background);
                // Drawn after the background, which would otherwise cover the frame.
                drawFrame(rect);
                QRectF text = rect.adjusted(3, 0, -3, 0);
                if (i == 0) {
                    text.setLeft(text.left() + row.level * indent);
                    if (row.picture) {
                        const QIcon icon = rowPicture(nodes.value(r));
                        icon.paint(painter, QRectF(text.left(), y + 2, lineH - 4, lineH - 4).toRect());
                        text.setLeft(text.left() + lineH);
                    }
                }
                QFont f = base;
                f.setBold(look.bold);
                painter->setFont(onPaper(f));
                painter->setPen(look.foreground.isValid() ? look.foreground : QColor(Qt::black));
                // The lines were broken when the row was measured, so no wrapping is asked for
                // here; text and row height therefore agree.
                painter->drawText(text, static_cast<int>(cellAlignment(cols[i])), cellTexts[r][i]);
            }
            y += rowHeights[r];
            ++r;
        }
        painter->restore();
        m_printedPages.append({first, r - first});
    } while (r < rows.size());
    return pages;
}

// A blank look beats a text from the hook, which beats the formatted value. fittedWidth() and
// printedRows() apply the same order and must be changed along with this.
QString TreeList::cellText(const TreeListNode* node, int col) const {
    if (m_lookHook) {
        const TreeListCellLook look = cellLook(node, col, TreeListTarget::Screen);
        if (look.blank)
            return QString();
        if (look.hasText)
            return look.text;
    }
    return formattedText(node, col);
}

// The column's own format comes first, then that of its field, then none. The column must exist;
// this method does not check it.
QString TreeList::cellFormat(int col) const {
    if (!m_columns[col].displayFormat.isEmpty() || !m_ds)
        return m_columns[col].displayFormat;
    const Field* f = m_ds->findField(m_columns[col].fieldName);
    return f ? f->displayFormat() : QString();
}

QString TreeList::formattedText(const TreeListNode* node, int col) const {
    const Value v = node->value(col);
    if (v.isNull() || col < 0 || col >= m_columns.size())
        return QString();
    if (m_ds) {
        // A bound column is formatted by its field, which also gets the format chosen by
        // cellFormat(). Without a set or a matching field, only the column's own format applies.
        if (const Field* f = m_ds->findField(m_columns[col].fieldName))
            return f->formatText(v, cellFormat(col));
    }
    return DisplayFormat::formatValue(v, m_columns[col].displayFormat);
}

// Serves the cells, the footer and the print alike, so that figures line up in all three. A
// column's own alignment is returned as it stands and must bring its vertical part; a field's gets
// vertical centring added.
Qt::Alignment TreeList::cellAlignment(int col) const {
    if (col < 0 || col >= m_columns.size())
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (m_columns[col].alignment)
        return m_columns[col].alignment;
    if (m_ds) {
        if (const Field* f = m_ds->findField(m_columns[col].fieldName))
            return f->alignment() | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace ravel

#include "moc_TreeList.cpp"
