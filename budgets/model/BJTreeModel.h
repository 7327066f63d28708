#pragma once

#include "budgets/model/BJRow.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QStringList>
#include <QVector>

class DataModule;

/// What the budget tree asks "dsBJTree" for.
struct BJTreeRequest {
    qint64 budget = -1;
    int mode = 1;
    ravel::Value isDeb;    // Null: both sides
    ravel::Value business; // -1 until the frame is set up
    ravel::Value oper;     // the operation number typed, or Unassigned
    ravel::Value dateRep;  // the end of the chosen day, or Null
};

/// What "dsBJDet" is asked for behind one cell of the tree.
struct BJDetRequest {
    qint64 budget = -1;
    ravel::Value acc, ca, item, oper, dateRep;
    QString caption;
};

/// The outcome of a command that sends one call per row: the rows done and the names of those refused.
struct BJOutcome {
    int done = 0;
    QStringList failed;
    bool ok() const { return failed.isEmpty(); }
};

/// The budget tree without its frame: the rows of "dsBJTree" with the two figures the client adds, the
/// user's rights in the business, which command a row allows, and the "BJ_" calls on sections and lines,
/// whose answers are read.
class BJTreeModel {
public:
    explicit BJTreeModel(DataModule& dm);

    void readRights(const ravel::Value& business);
    bool right102() const { return m_r102; }
    bool right103() const { return m_r103; }
    bool right104() const { return m_r104; }

    void load(const BJTreeRequest& request);
    /// Shows no budget (an empty list): nothing is asked of the server.
    void clear(const BJTreeRequest& request);
    const BJTreeRequest& request() const { return m_request; }
    ravel::ClientDataSet& rows() { return cdsBJTree; }
    BJRow rowByKey(const ravel::Value& key) const;

    // Which command a focused row allows (an invalid row is no focus).
    bool canEdit(const BJRow& r) const;
    bool canDelete(const BJRow& r) const;
    bool canSort(const BJRow& r) const { return canEdit(r) && m_r102; }
    bool canCreateGroup(const BJRow& r) const;
    bool canMark(const BJRow& r) const { return canCreateGroup(r) && m_r102; }
    bool canAdd(const BJRow& r) const { return canCreateGroup(r) && m_r104; }
    static bool canDetail(const BJRow& r);

    /// Deletes a section or a line; false when the server refused.
    bool remove(const BJRow& r);
    /// One deletion per direct child of a section.
    BJOutcome clear(const QVector<BJRow>& children);
    /// Marks the lines as constants (direct) or as the incoming state.
    BJOutcome mark(const QVector<BJRow>& lines, bool direct);

    enum class Shape { Counterparty, CounterpartyBalance, Account, AccountBalance };
    /// Adds one line of a chosen object to the section; false when the server refused it.
    bool addLine(qint64 section, Shape shape, qint64 object, const QString& name, const ravel::Value& amount);
    ravel::Value startDate() const;

    /// The cell detail of a row: a line of an account or a counterparty sends no item.
    BJDetRequest detailRequest(const BJRow& r) const;

    /// The business the line dialog works in: the one given, else the budget's own.
    ravel::Value lineBusiness() const;

private:
    DataModule& m_dm;
    ravel::ClientDataSet cdsBJTree;
    BJTreeRequest m_request;
    QHash<qint64, int> m_byKey; // id_BJ_Tree -> visible row, made at each load
    bool m_r102 = false;
    bool m_r103 = false;
    bool m_r104 = false;
};
