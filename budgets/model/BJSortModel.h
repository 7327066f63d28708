#pragma once

#include "platform/data/Value.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <exception>

class DataModule;

/// The order of one level of a budget tree without its window: the sections and lines of "dsLstOrder",
/// moved up, down or sorted by name, and stored as order numbers from 0 in one server transaction.
class BJSortModel {
public:
    explicit BJSortModel(DataModule& dm) : m_dm(dm) {}

    struct Element {
        ravel::Value itemId; // Null for a section
        ravel::Value treeId;
        QString name;
    };
    /// itemKey: the line the window was opened for (-1 for a section); treeKey: the section (-1 for a line).
    void load(qint64 itemKey, qint64 treeKey);
    const QVector<Element>& elements() const { return m_elements; }
    /// The element the window was opened for; -1 when none.
    int current() const { return m_current; }

    bool canUp(int current) const { return !m_elements.isEmpty() && current > 0; }
    bool canDown(int current) const {
        return !m_elements.isEmpty() && current >= 0 && current < m_elements.size() - 1;
    }
    /// Each selected element not at the top changes places with the one above; answers the new selection.
    QSet<int> up(const QSet<int>& selected);
    QSet<int> down(const QSet<int>& selected);
    /// Moves the selected elements to the target's place, the last first; answers the new selection.
    QSet<int> moveTo(const QSet<int>& selected, int target);
    /// The elements in the order given by their former places (a drag in the list); a list that is not a
    /// reordering of every element changes nothing.
    void reorder(const QVector<int>& formerPlaces);
    /// By name, whatever the case.
    void sortByName();

    /// Stores the positions; false with the reason in error() when any was refused (none is kept).
    bool save();
    const QString& error() const { return m_error; }
    /// The error that stopped the save, when one did; empty when a check or an answer refused it.
    const std::exception_ptr& failure() const { return m_failure; }

private:
    DataModule& m_dm;
    QVector<Element> m_elements;
    int m_current = -1;
    QString m_error;
    std::exception_ptr m_failure;
};
