#pragma once

#include "core/model/DocOrgChoice.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// The document organisations of one business ("dsDocOrg"), with a name filter, the commands the list
/// allows and deleting one ("Doc_OrgDel").
class DocOrgListModel {
public:
    explicit DocOrgListModel(DataModule& dm);

    /// Keeps the business and reads its organisations (-1: none chosen, an empty list).
    void load(qint64 business);
    qint64 business() const { return m_business; }
    ravel::ClientDataSet& rows() { return cdsDocOrg; }

    bool canAdd() const { return m_business > 0; }
    bool hasRows() const { return cdsDocOrg.active() && !cdsDocOrg.isEmpty(); }
    /// The current organisation's id, -1 on an empty list.
    qint64 currentId() const;
    /// Goes to the organisation; false, on the first row, when the list does not show it.
    bool locate(qint64 id);
    /// Reads the list again and goes back to the organisation that was current.
    void refresh();
    /// The rows whose name holds the trimmed text, in any case; a blank text shows every row.
    void setNameFilter(const QString& text);
    /// Deletes on the server; the list shows the row until it is read again.
    void remove(qint64 id);
    /// The current organisation as a document takes it.
    DocOrgChoice currentChoice() const;

private:
    DataModule& m_dm;
    ravel::ClientDataSet cdsDocOrg;
    qint64 m_business = -1;
};
