#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

namespace ravel {
class ServerConnection;
}

/// One line of an operation's property list.
struct OperPropRow {
    QString label;
    QString value;
    bool highlighted = false; // an object still awaiting approval
};

/// The property list of one operation (or revision) without a window: the row of "dsOperProp" turned into
/// labelled lines.
class OperOldDataModel {
public:
    explicit OperOldDataModel(ravel::ServerConnection& connection);

    /// Reopens the row of the operation and rebuilds the lines.
    void LoadOperOldData(int id_Oper);
    const QVector<OperPropRow>& rows() const { return m_rows; }

    /// The lines of the current row of ds, in their order, each only when its condition holds.
    static QVector<OperPropRow> rowsOf(const ravel::ClientDataSet& ds);
    /// "Вид": the kind's short name; empty for kinds without one.
    static QString kindName(int operVid);

    ravel::ClientDataSet cdsOperNewData;

private:
    QVector<OperPropRow> m_rows;
};
