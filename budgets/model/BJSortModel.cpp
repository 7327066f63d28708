/*
 * Keeps one level of a budget tree as a list that can be rearranged in memory and then stored.
 * load fills the list and finds the element the window was opened for; the moving and sorting
 * methods change only the list, and save writes each element's place to the server. Selections are
 * sets of places, not of ids, so a caller has to go on with the set that up or down answers.
 */
#include "budgets/model/BJSortModel.h"

#include "budgets/model/BudgetTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>

using namespace ravel;

void BJSortModel::load(qint64 itemKey, qint64 treeKey) {
    m_elements.clear();
    m_current = -1;
    ClientDataSet ds;
    ds.setProvider(m_dm.rsCA, names::provider::dsLstOrder);
    ds.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    ds.setParam(QStringLiteral("@id_BJ_Item"), itemKey);
    ds.setParam(QStringLiteral("@id_BJ_Tree"), treeKey);
    ds.open();
    const int fi = ds.fieldIndex(QStringLiteral("id_BJ_Item"));
    const int ft = ds.fieldIndex(QStringLiteral("id_BJ_Tree"));
    const int fn = ds.fieldIndex(QStringLiteral("Name"));
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        Element e{fi >= 0 ? ds.valueAt(r, fi) : Value(), ft >= 0 ? ds.valueAt(r, ft) : Value(),
                  fn >= 0 ? ds.valueAt(r, fn).toString() : QString()};
        // One match is enough, since the caller passes -1 for the key that does not apply. If
        // several rows match, the last one becomes current.
        if ((!e.itemId.isNull() && e.itemId.toInt() == itemKey) ||
            (!e.treeId.isNull() && e.treeId.toInt() == treeKey))
            m_current = static_cast<int>(m_elements.size());
        m_elements.append(e);
    }
}

// Runs from the top so that a selected block moves as one and keeps its inner order. A place
// already in out belongs to a selected element that has settled, so the next one stays below it
// instead of jumping over. With A B C and {0, 2} selected, A stays, C changes places with B, and
// the answer is {0, 1}.
QSet<int> BJSortModel::up(const QSet<int>& selected) {
    QSet<int> out;
    for (int i = 0; i < m_elements.size(); ++i) {
        if (!selected.contains(i))
            continue;
        if (i > 0 && !out.contains(i - 1)) {
            m_elements.swapItemsAt(i, i - 1);
            out.insert(i - 1);
        } else {
            out.insert(i);
        }
    }
    return out;
}

// The mirror of up, so it has to run from the bottom: with A B C and {0, 1} selected, B moves
// first, then A, giving C A B and {1, 2}.
QSet<int> BJSortModel::down(const QSet<int>& selected) {
    QSet<int> out;
    for (int i = static_cast<int>(m_elements.size()) - 1; i >= 0; --i) {
        if (!selected.contains(i))
            continue;
        if (i < m_elements.size() - 1 && !out.contains(i + 1)) {
            m_elements.swapItemsAt(i, i + 1);
            out.insert(i + 1);
        } else {
            out.insert(i);
        }
    }
    return out;
}

QSet<int> BJSortModel::moveTo(const QSet<int>& selected, int target) {
    if (target < 0 || target >= m_elements.size())
        return selected;
    QList<int> order(selected.begin(), selected.end());
    std::sort(order.begin(), order.end());
    QSet<int> out;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const Element e = m_elements.takeAt(*it);
        const int at = std::min(target, static_cast<int>(m_elements.size()));
        m_elements.insert(at, e);
        out.insert(at);
    }
    return out;
}

// Equal length, places in range and no place taken twice together prove a true reordering. The
// result is built aside and assigned at the end, so a bad list leaves the elements untouched. For
// A B C, {2, 0, 1} gives C A B.
void BJSortModel::reorder(const QVector<int>& formerPlaces) {
    if (formerPlaces.size() != m_elements.size())
        return;
    QVector<Element> next;
    next.reserve(m_elements.size());
    QVector<bool> taken(m_elements.size(), false);
    for (int i : formerPlaces) {
        if (i < 0 || i >= m_elements.size() || taken[i])
            return;
        taken[i] = true;
        next.append(m_elements[i]);
    }
    m_elements = next;
}

// The stable sort keeps elements whose names differ only in case in their present order.
void BJSortModel::sortByName() {
    std::stable_sort(m_elements.begin(), m_elements.end(), [](const Element& a, const Element& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

bool BJSortModel::save() {
    m_error.clear();
    m_failure = nullptr;
    try {
        ServerTransGuard trans(m_dm.rsCA);
        // Sections and lines share one run of numbers: a section, a line and a section get 0, 1
        // and 2, and only the method called differs.
        for (int i = 0; i < m_elements.size(); ++i) {
            const Element& e = m_elements[i];
            const Value answer = e.itemId.isNull()
                                     ? m_dm.rsCA->call(names::method::BJ_TreeSetOrdNum, {e.treeId, i})
                                     : m_dm.rsCA->call(names::method::BJ_ItemSetOrdNum, {e.itemId, i});
            // The first refusal ends the save before Commit and names the element it concerns.
            if (answer.isNull() || answer.toInt() == -1) {
                m_error = bjtext::OrderSaveFailed + QStringLiteral(": ") + bjtext::quoted(e.name);
                return false;
            }
        }
        trans.Commit();
        return true;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        m_failure = std::current_exception();
        return false;
    }
}
