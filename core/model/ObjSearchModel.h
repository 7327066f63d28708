#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>

namespace ravel {
class DataProvider;
}

/// The objects of one kind that the object choice offers, over "dsObj": with a minimum search length the
/// server searches by name, without one the whole kind is read and filtered here by the typed text. A
/// business hides the rows of the others.
class ObjSearchModel {
public:
    ObjSearchModel(ravel::DataProvider* connection, int objKind, int minSearchLength, qint64 business);

    /// The rows offered, the current one the choice.
    ravel::ClientDataSet& rows() { return m_rows; }
    const ravel::ClientDataSet& rows() const { return m_rows; }
    int minSearchLength() const { return m_minLength; }

    /// Opens the list for the object id (-1: none) and positions it there; with a minimum search length
    /// and no id nothing is read until a search.
    void openFor(qint64 objId);
    /// The server search of text, which is at least the minimum search length long; with a business the
    /// rows kept must match the text here as well.
    void search(const QString& text);
    /// The local filter's text; the open list is filtered by it again.
    void setFilterText(const QString& text);
    /// Whether the list is open and holds a row to choose.
    bool hasRows() const;
    qint64 currentId() const;
    QString currentName() const;

private:
    bool accepts(ravel::ClientDataSet& row) const;

    ravel::ClientDataSet m_rows;
    int m_minLength;
    qint64 m_business;
    QString m_filterText;
};
