#pragma once

#include "platform/data/ClientDataSet.h"

class DataModule;

/// The budgets of a business whose period touches a span of days ("dsBJList"), the user's rights there,
/// which commands the current row allows, and the deleting and writing off of a budget, whose answers are
/// read.
class BJListModel {
public:
    explicit BJListModel(DataModule& dm);

    void readRights(const ravel::Value& business);
    bool right100() const { return m_r100; }
    bool right101() const { return m_r101; }
    bool right102() const { return m_r102; }

    /// from and to are sent as given: the first day's start and the last day's end.
    void load(const ravel::Value& business, const ravel::DateTime& from, const ravel::DateTime& to);
    ravel::ClientDataSet& rows() { return cdsBJList; }
    bool isEmpty() const { return cdsBJList.visibleRowCount() == 0; }
    ravel::Value current(const char* field) const;
    qint64 currentId() const;

    bool canEdit() const { return !isEmpty() && m_r102; }
    bool canCopy() const { return !isEmpty() && m_r100; }
    bool canDelete() const { return !isEmpty() && m_r101; }
    bool canWriteOff() const { return canEdit() && current("DateCheck").isNull(); }
    bool canUndoWriteOff() const { return canEdit() && !current("DateCheck").isNull(); }
    bool canAdd(const ravel::Value& business) const;

    /// A name filter: the rows whose name holds the trimmed text, in any case; blanks keep every row.
    void setNameFilter(const QString& text);

    bool remove(qint64 budget);
    /// Writes the budget's balances off as the session's user, or undoes it.
    bool writeOff(qint64 budget, bool on);

private:
    DataModule& m_dm;
    ravel::ClientDataSet cdsBJList;
    bool m_r100 = false;
    bool m_r101 = false;
    bool m_r102 = false;
};
