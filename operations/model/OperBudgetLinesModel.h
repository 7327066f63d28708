#pragma once

#include "platform/data/ClientDataSet.h"

class DataModule;
namespace ravel {
class ServerConnection;
}

/// The budget lines of one operation without their frame: per budget of the business, the item the
/// operation counts for and whether it is kept out of the budget. Saved after the operation's header, in
/// its transaction.
class OperBudgetLinesModel {
public:
    explicit OperBudgetLinesModel(ravel::ServerConnection& connection);
    /// Over the session's main connection.
    explicit OperBudgetLinesModel(DataModule& session);
    OperBudgetLinesModel(const OperBudgetLinesModel&) = delete;
    OperBudgetLinesModel& operator=(const OperBudgetLinesModel&) = delete;

    /// Reads the lines of the operation (-1: a new one; then oldOper, when above 0, is the operation whose
    /// lines a copy starts from).
    void Load(qint64 oper, qint64 business, qint64 oldOper);
    /// Sends the changed lines stamped with oper (-1: the loaded operation); nothing without changes. True
    /// when stored; false leaves the edits in place.
    bool Save(qint64 oper);
    /// Posts a pending edit and answers the number of changes not sent yet.
    int PostAndGetChanges();
    /// A new operation counts for no budget until the user says otherwise: every line gets "NotUse".
    void MarkAllNotUse();

    qint64 operId() const { return m_oper; }
    qint64 business() const { return m_business; }
    /// The current line has a budget whose item may be chosen.
    bool canChooseItem() const;
    ravel::Value currentBudget() const;
    ravel::Value currentItem() const;
    /// The chooser's answer: the item (Null: none) and its name; the line counts for the budget again.
    void setItem(const ravel::Value& item, const QString& name);
    /// Lines kept out of their budget are drawn grey.
    bool notUseAt(int visibleRow) const;

    ravel::ClientDataSet cdsBJ_ByOper;

private:
    qint64 m_oper = -1;
    qint64 m_business = 0;
};
