#pragma once

#include "platform/data/ClientDataSet.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTreeWidgetItem>
#include <QVector>
#include <QWidget>
#include <functional>

class QPainter;
class QPrintPreviewDialog;
class QPrinter;
class QTreeWidget;

namespace ravel {

class DataGridFooter;
class DataGridHeader;

/// A node of a TreeList: one value per column and the owner's data.
class TreeListNode : public QTreeWidgetItem {
public:
    explicit TreeListNode(const QVector<Value>& values = {});

    Value value(int column) const {
        return column >= 0 && column < m_values.size() ? m_values[column] : Value();
    }
    void setValue(int column, const Value& v);
    const QVector<Value>& values() const { return m_values; }
    QVariant userData() const { return m_userData; }
    void setUserData(const QVariant& d) { m_userData = d; }
    /// Depth: 0 for a top-level node.
    int level() const;
    TreeListNode* parentNode() const { return static_cast<TreeListNode*>(parent()); }
    TreeListNode* childNode(int i) const { return static_cast<TreeListNode*>(child(i)); }

    QVariant data(int column, int role) const override;
    /// Orders siblings by the tree's sort column: numbers by value, Null first, texts as the tree orders
    /// them.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QVector<Value> m_values;
    QVariant m_userData;
};

struct TreeListBand {
    QString caption;
    bool visible = true;
};

struct TreeListColumn {
    enum class Footer { None, Sum, Count };
    QString caption;
    QString fieldName; // data-bound mode: the dataset field shown; also the column's name in layouts
    int band = -1;     // index into the bands, -1 for none
    int width = 100;
    bool visible = true;
    Qt::Alignment alignment; // empty: right for numbers, left otherwise
    QString displayFormat;   // for the data-bound mode; empty: the field's own
    Footer footer = Footer::None;
    QString footerField;  // data-bound mode: the footer sums this field over every row, not the leaves
    QString footerFormat; // empty: the cells' displayFormat, else "0.00"
};

/// Where a cell is drawn: its owner may colour the screen and the paper differently.
enum class TreeListTarget { Screen, Print };

/// How one cell is drawn; a look hook changes what differs from the tree's own look.
struct TreeListCellLook {
    QColor background; // invalid: the view's own
    QColor foreground; // invalid: the view's own; on a selected row too
    bool bold = false;
    bool blank = false; // only the background is drawn: no text and no picture
    QString text;       // with hasText: shown instead of the formatted value
    bool hasText = false;
};

/// What a print shows: a title above the rows on every page, the column headers, grid lines and pictures.
struct TreeListPrintSettings {
    QString title;
    QString titleFont = QStringLiteral("Times New Roman"); // bold
    QPageSize pageSize = QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter);
    QMarginsF marginsMm{25.4, 10.008, 25.4, 25.4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool bands = true; // a row of band captions over the column headers
    bool headers = true;
    bool gridLines = true;
    bool pictures = true;
};

/// A band caption as printed: over `count` printed columns from `first`.
struct TreeListPrintedBand {
    QString caption;
    int first = 0;
    int count = 0;
};

/// One printed page: its rows of printedRows(), from `firstRow`.
struct TreeListPrintedPage {
    int firstRow = 0;
    int rowCount = 0;
};

/// One printed row as laid out: the cells of the visible columns in display order.
struct TreeListPrintedRow {
    int level = 0;
    QStringList texts;
    QVector<TreeListCellLook> looks;
    bool picture = false;
};

/// A tree of nodes shown in columns grouped under bands. Nodes are added by hand or built from a
/// ClientDataSet by a key and a parent-key field (setDataSet); the optional footer sums or counts a
/// column over the leaf nodes.
class TreeList : public QWidget {
    Q_OBJECT
public:
    explicit TreeList(QWidget* parent = nullptr);
    ~TreeList() override;

    // --- bands and columns ---------------------------------------------------------------------------
    int addBand(const QString& caption);
    int bandCount() const { return static_cast<int>(m_bands.size()); }
    const TreeListBand& band(int i) const { return m_bands.at(i); }
    void setBandVisible(int band, bool visible);
    /// Removes every node, column and band, for a tree whose columns follow what it shows.
    void clearColumns();
    /// A column's width is where it starts: it widens to its caption, the texts of the nodes shown and its
    /// footer (never beyond MaxFittedWidth) when nodes come, unless the owner (setColumnWidth) or the
    /// user set it.
    int addColumn(const TreeListColumn& column);
    int addColumn(const QString& caption, const QString& fieldName = {}, int band = -1, int width = 100);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const TreeListColumn& column(int i) const { return m_columns.at(i); }
    int columnByField(const QString& fieldName) const; // case-insensitive, -1 when none
    void setColumnVisible(int col, bool visible);
    void setColumnCaption(int col, const QString& caption);
    bool isColumnVisible(int col) const;
    void setColumnWidth(int col, int width);
    int columnWidth(int col) const;
    /// Widens the columns not set by hand to what they show now; runs by itself after nodes come.
    void fitColumns();
    static constexpr int MaxFittedWidth = 400;
    void setColumnFooter(int col, TreeListColumn::Footer footer);
    /// The format the column's figures are shown in; empty: the field's own.
    void setColumnDisplayFormat(int col, const QString& format);
    /// Visible columns in display order.
    QVector<int> visibleColumns() const;
    /// The caption as the header draws it: "band|column" under a band with a caption.
    QString headerCaption(int col) const;

    // --- sorting ----------------------------------------------------------------------------------------
    /// Orders the nodes of every parent by a column (-1: as added or as the dataset gives them); a click on
    /// a column's title sorts by it, ascending first, a second click on it descending. The order holds
    /// across rebuilds.
    void sortBy(int col, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // --- nodes ----------------------------------------------------------------------------------------
    TreeListNode* addNode(TreeListNode* parent, const QVector<Value>& values, const QVariant& userData = {});
    void clear();
    int topNodeCount() const;
    TreeListNode* topNode(int i) const;
    /// Every node in tree order (children before the next sibling).
    QVector<TreeListNode*> allNodes() const;
    /// Nodes as shown: from the first, descending only into expanded nodes; below `branch` when given.
    QVector<TreeListNode*> displayedNodes(TreeListNode* branch = nullptr) const;
    TreeListNode* findNode(const std::function<bool(const TreeListNode*)>& match) const;
    void deleteNode(TreeListNode* node);

    void expandAll();
    void collapseAll();
    void setExpanded(TreeListNode* node, bool expanded);
    /// Expands or collapses node and every node below it; a null node changes nothing.
    void setBranchExpanded(TreeListNode* node, bool expanded);
    bool isExpanded(const TreeListNode* node) const;
    /// Expands the node's parents so it can be seen.
    void makeVisible(TreeListNode* node);

    TreeListNode* currentNode() const;
    void setCurrentNode(TreeListNode* node);

    // --- data-bound mode --------------------------------------------------------------------------------
    /// Builds the nodes from the dataset's visible rows: a row whose parent key is Null or names no row
    /// is a top-level node. Columns show the fields named by their fieldName; the node's user data is its
    /// key. The tree follows the dataset's changes and moves its cursor with the current node.
    void setDataSet(ClientDataSet* ds, const QString& keyField, const QString& parentField);
    ClientDataSet* dataSet() const { return m_ds; }
    /// Adds a column for every visible field of the bound dataset not shown yet.
    void addFieldColumns();
    TreeListNode* nodeByKey(const Value& key) const;
    /// Builds the nodes again from the dataset, keeping the current and the expanded nodes by key.
    void rebuild();

    // --- footer ---------------------------------------------------------------------------------------
    void setFooterVisible(bool on);
    bool footerVisible() const;
    /// Sum or count of a column over the leaf nodes; Null for a column without a footer.
    Value footerValue(int col) const;
    QString footerText(int col) const;

    // --- layout ---------------------------------------------------------------------------------------
    /// Column order, widths and visibility, band visibility, as JSON.
    QByteArray saveLayout() const;
    /// Applies what matches by column name (fieldName, else caption); ignores a malformed text.
    bool restoreLayout(const QByteArray& layout);

    // --- look ---------------------------------------------------------------------------------------------
    using CellLookHook =
        std::function<void(const TreeListNode* node, int col, TreeListTarget target, TreeListCellLook& look)>;
    /// Called for every cell drawn on the screen or on paper; the tree's own look is the default.
    void setCellLookHook(CellLookHook hook);
    using RowPictureHook = std::function<QIcon(const TreeListNode* node)>;
    /// The picture before a row's first visible column; a null icon for none.
    void setRowPictureHook(RowPictureHook hook);
    TreeListCellLook cellLook(const TreeListNode* node, int col, TreeListTarget target) const;
    QIcon rowPicture(const TreeListNode* node) const;

    // --- print ----------------------------------------------------------------------------------------
    TreeListPrintSettings& printSettings() { return m_print; }
    /// The displayed rows (descending into expanded nodes) as the print lays them out.
    QVector<TreeListPrintedRow> printedRows() const;
    /// The band captions over the printed columns: runs of neighbouring columns under one band.
    QVector<TreeListPrintedBand> printedBands() const;
    /// The pages of the last print.
    const QVector<TreeListPrintedPage>& printedPages() const { return m_printedPages; }
    /// Prints the displayed rows and the visible columns, narrowed to the paper's width; answers the page
    /// count.
    int print(QPrinter* printer) const;
    /// A preview over print(); the caller runs it and owns it.
    QPrintPreviewDialog* createPrintPreview(QWidget* parent = nullptr);

    /// The text a cell shows (the look hook's, else the value formatted by the column or field).
    QString cellText(const TreeListNode* node, int col) const;
    Qt::Alignment cellAlignment(int col) const;
    QTreeWidget* view() const { return m_tree; }

Q_SIGNALS:
    void currentNodeChanged(ravel::TreeListNode* node);
    void nodeDoubleClicked(ravel::TreeListNode* node);
    void nodeExpanded(ravel::TreeListNode* node);
    void sortChanged(int col, Qt::SortOrder order);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateHeader();
    void scheduleRebuild();
    void scheduleFit();
    int fittedWidth(int col, const QVector<TreeListNode*>& nodes) const;
    void resizeColumn(int col, int width);
    void syncDataSetCursor(TreeListNode* node);
    void followDataSetCursor();
    QString columnName(int col) const;
    QString formattedText(const TreeListNode* node, int col) const;
    /// The format the column's cells are shown in: its own, else its field's.
    QString cellFormat(int col) const;
    int renderPages(QPrinter* printer, QPainter* painter) const;
    void applySort();
    void applyPageSetup(QPrinter* printer) const;

    QTreeWidget* m_tree = nullptr;
    DataGridHeader* m_header = nullptr;
    DataGridFooter* m_footer = nullptr;
    QVector<TreeListBand> m_bands;
    QVector<TreeListColumn> m_columns;
    QPointer<ClientDataSet> m_ds;
    QString m_keyField;
    QString m_parentField;
    bool m_rebuildPending = false;
    bool m_syncing = false;
    bool m_fitPending = false;
    bool m_resizing = false;
    QVector<bool> m_widthFixed; // by column: set by the owner or the user, never fitted
    CellLookHook m_lookHook;
    RowPictureHook m_pictureHook;
    TreeListPrintSettings m_print;
    mutable QVector<TreeListPrintedPage> m_printedPages;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace ravel
