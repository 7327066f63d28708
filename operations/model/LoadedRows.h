#pragma once

#include "platform/data/Value.h"

#include <QVector>

namespace ravel {
class ClientDataSet;
}

/// The rows of a dataset as an editor opened them. The change log holds the rows made for a new operation,
/// the defaults written into them and what loading and the controls wrote into a stored one, so the log
/// cannot tell an untouched editor from one typed into; the rows as opened can.
class LoadedRows {
public:
    void take(const ravel::ClientDataSet& ds);
    /// True when the rows differ from those taken, or none were taken.
    bool changed(const ravel::ClientDataSet& ds) const;

private:
    static QVector<QVector<ravel::Value>> rowsOf(const ravel::ClientDataSet& ds);

    bool m_taken = false;
    QVector<QVector<ravel::Value>> m_rows;
};
