/*
 * Reads a variant's categories into a flat list and answers the tree's questions from that copy:
 * the children of a node, whether it has some, and the path down to it. setExcluded() has to come
 * before read(), which marks the excluded node; children() then hands the mark down one level at a
 * time through parentExcluded. Deleting goes to the server and leaves the list as it was until the
 * next read().
 */
#include "costing/categories/model/CRepTreeModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using namespace crep;

CRepTreeModel::CRepTreeModel(DataModule& dm) : m_dm(dm) {
    cdsCCP.setProvider(dm.rsCA, names::provider::dsCCP);
}

void CRepTreeModel::read(qint64 variant) {
    // Emptied before the request, so a failed read leaves no nodes of another variant behind.
    m_all.clear();
    cdsCCP.close();
    cdsCCP.setParam(QStringLiteral("@id_Cat"), Value(-1));
    cdsCCP.setParam(QStringLiteral("@id_Rep"), Value(variant));
    cdsCCP.open();
    for (cdsCCP.first(); !cdsCCP.eof(); cdsCCP.next()) {
        CRepNode n;
        n.id = cdsCCP.findField(field::id_Cat)->value().toInt();
        n.name = cdsCCP.findField(field::Name)->value().toString();
        n.parent = cdsCCP.findField(field::PID)->value();
        n.variant = variant;
        // Only the category itself is marked here; those below it get their mark in children().
        n.excluded = !m_excluded.isNull() && m_excluded.toInt() == n.id;
        m_all.append(n);
    }
    cdsCCP.close();
}

QVector<CRepNode> CRepTreeModel::children(const Value& parent, bool parentExcluded) const {
    QVector<CRepNode> out;
    // Each node is copied, so the inherited mark set below goes into the result and not into
    // m_all.
    for (CRepNode n : m_all) {
        const bool top = n.parent.isNull() || n.parent.toInt() <= 0;
        // A parent of 0 or less counts as the top level, like Null. For a Null parent the others
        // are skipped, otherwise the top nodes and those of another parent.
        if (parent.isNull() ? !top : top || n.parent.toInt() != parent.toInt())
            continue;
        n.excluded = n.excluded || parentExcluded;
        out.append(n);
    }
    return out;
}

bool CRepTreeModel::hasChildren(qint64 id) const {
    for (const CRepNode& n : m_all)
        if (!n.parent.isNull() && n.parent.toInt() == id)
            return true;
    return false;
}

QVector<qint64> CRepTreeModel::path(qint64 id) const {
    QVector<qint64> out;
    qint64 at = id;
    // A chain without a loop has at most as many nodes as were read. If 5 lies under 6 and 6 under
    // 5, the counter ends the walk and the path is empty.
    for (int guard = 0; guard < m_all.size() + 1; ++guard) {
        const CRepNode* found = nullptr;
        for (const CRepNode& n : m_all)
            if (n.id == at)
                found = &n;
        // An ancestor that was not read also gives an empty path, not a partial one.
        if (!found)
            return {};
        out.prepend(at);
        if (found->parent.isNull() || found->parent.toInt() <= 0)
            return out;
        at = found->parent.toInt();
    }
    return {};
}

bool CRepTreeModel::selectable(const CRepNode& node, const Value& current) {
    return !node.excluded && node.id >= 0 && (current.isNull() || current.toInt() != node.id);
}

bool CRepTreeModel::deleteCategory(qint64 id) {
    return m_dm.rsCA->call(names::method::CustRep_CatDel, {Value(id)}).toInt() == 1;
}
