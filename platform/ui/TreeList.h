#pragma once

#include "platform/data/ClientDataSet.h"

#include <QByteArray>
#include <QPointer>
#include <QTreeWidgetItem>
#include <QVector>
#include <QWidget>
#include <functional>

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
    int addColumn(const TreeListColumn& column);
    int addColumn(const QString& caption, const QString& fieldName = {}, int band = -1, int width = 100);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const TreeListColumn& column(int i) const { return m_columns.at(i); }
    int columnByField(const QString& fieldName) const; // case-insensitive, -1 when none
    void setColumnVisible(int col, bool visible);
    bool isColumnVisible(int col) const;
    void setColumnWidth(int col, int width);
    int columnWidth(int col) const;
    void setColumnFooter(int col, TreeListColumn::Footer footer);
    /// Visible columns in display order.
    QVector<int> visibleColumns() const;
    /// The caption as the header draws it: "band|column" under a band with a caption.
    QString headerCaption(int col) const;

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

    QString cellText(const TreeListNode* node, int col) const;
    Qt::Alignment cellAlignment(int col) const;
    QTreeWidget* view() const { return m_tree; }

Q_SIGNALS:
    void currentNodeChanged(ravel::TreeListNode* node);
    void nodeDoubleClicked(ravel::TreeListNode* node);
    void nodeExpanded(ravel::TreeListNode* node);

private:
    void updateHeader();
    void scheduleRebuild();
    void syncDataSetCursor(TreeListNode* node);
    void followDataSetCursor();
    QString columnName(int col) const;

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
};

} // namespace ravel
