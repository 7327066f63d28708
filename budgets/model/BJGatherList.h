#pragma once

#include <QString>
#include <QVector>

/// The objects gathered for adding to a budget: each at most once, in the order gathered.
class BJGatherList {
public:
    struct Entry {
        qint64 id = 0;
        QString name;
        bool operator==(const Entry&) const = default;
    };
    /// Appends the object unless it is there already; true when appended.
    bool add(qint64 id, const QString& name);
    void removeAt(int row);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QVector<Entry>& entries() const { return m_entries; }

private:
    QVector<Entry> m_entries;
};
