#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>
#include <utility>

/// The objects a wizard has chosen (accounts, counterparties, wares): "ID" and "Name", each id once, in
/// the order they came.
class WizChosenList {
public:
    WizChosenList();

    ravel::ClientDataSet cds;

    /// False when the id is held already.
    bool add(qint64 id, const QString& name);
    void removeCurrent();
    void clear();
    int count() const { return cds.recordCount(); }
    bool isEmpty() const { return cds.isEmpty(); }
    QVector<std::pair<qint64, QString>> entries() const;
};
