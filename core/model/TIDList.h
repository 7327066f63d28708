#pragma once

#include <QList>

/// A list of integer ids.
class TIDList : public QList<qint64> {
public:
    using QList<qint64>::QList;

    /// The index of the new item.
    int AddID(qint64 id) {
        append(id);
        return static_cast<int>(size()) - 1;
    }
    qint64 GetID(int index) const { return at(index); }
    /// The first index holding id, -1 when absent.
    int IndexOfID(qint64 id) const { return static_cast<int>(indexOf(id)); }
};
