#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>
#include <functional>

class TCatalogFrame;

/// What a list frame of the auto-posting area says and does when its rows are deleted.
struct ApRowRemoval {
    QString askOne;
    /// Takes the number of rows.
    QString askMany;
    /// Deletes the rows; the number the server refused.
    std::function<int(const QVector<ravel::Value>& ids)> remove;
    /// The message for rows the server kept.
    std::function<QString(int kept)> notDeleted;

    /// Deletes the marked rows (the current one when fewer than two are marked) once the user agrees, reads
    /// the list again, even when the delete raised, and tells how many rows the server kept.
    void run(TCatalogFrame& frame, const ravel::Value& current, QVector<ravel::Value> marked) const;
};
