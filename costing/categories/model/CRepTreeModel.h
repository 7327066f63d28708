#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

class DataModule;

/// A category node of the picker's tree: what the tree frame keeps per node.
struct CRepNode {
    qint64 id = 0;
    QString name;
    ravel::Value parent; // Null on the top level
    qint64 variant = -1;
    bool excluded = false; // the category being edited, or one below it
};

/// The categories of a variant as the picker's tree reads them, level by level ("dsCCP" with "@id_Cat"
/// -1), and the rules of choosing one.
class CRepTreeModel {
public:
    explicit CRepTreeModel(DataModule& dm);

    /// The category that may not be chosen with those below it (Null: none).
    void setExcluded(const ravel::Value& id) { m_excluded = id; }
    const ravel::Value& excluded() const { return m_excluded; }

    /// Reads every category of the variant afresh.
    void read(qint64 variant);
    /// The categories read whose parent is parent (Null: the top level), in the server's order; each
    /// excluded when it is the excluded category or parentExcluded.
    QVector<CRepNode> children(const ravel::Value& parent, bool parentExcluded) const;
    bool hasChildren(qint64 id) const;
    /// The ids from the top level down to the category (itself last); empty when it was not read.
    QVector<qint64> path(qint64 id) const;

    /// "CustRep_CatDel"; false when the server deleted nothing.
    bool deleteCategory(qint64 id);

    /// The picker's "OK": a category other than the current one, not excluded, with an id of 0 or more.
    static bool selectable(const CRepNode& node, const ravel::Value& current);

private:
    DataModule& m_dm;
    ravel::ClientDataSet cdsCCP;
    ravel::Value m_excluded;
    QVector<CRepNode> m_all;
};
