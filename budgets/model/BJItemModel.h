#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/Value.h"

#include <QString>
#include <exception>

class DataModule;

/// The line dialog without its window: an item, account or counterparty line of a budget read from
/// "dsBIP", what the user's rights let him change, and the save through "BJ_ItemEdit". The line works in
/// the business of its budget, whatever business the caller had at hand.
class BJItemModel {
public:
    explicit BJItemModel(DataModule& dm) : m_dm(dm) {}

    enum Kind { Item = 2, AccountLine = 3, CounterpartyLine = 4 };

    /// id -1 for a new line in section on the side given; business is used only when the section's budget
    /// cannot be read.
    void load(qint64 id, const ravel::Value& business, int kind, qint64 section, bool side);
    /// The right "OK" needs: 104 for a new line; for an existing one 103 when held, else 102.
    int requiredRight(qint64 id, const ravel::Value& business);
    qint64 id() const { return m_id; }
    int kind() const { return m_kind; }
    ravel::Value business() const { return m_business; }
    qint64 budget() const { return m_budget; }
    QString caption() const;
    /// Everything but the correction can be changed: a new line or a holder of 102.
    bool fullEdit() const { return m_id == -1 || m_r102; }
    bool correctionEdit() const { return m_id == -1 || m_r102 || m_r103; }

    QString name;
    ravel::Value section;
    QString sectionName;
    ravel::Value acc, ca, planIn, planDelta, planCorrect;
    bool isDirect = false;
    bool isInState = false;
    bool isDeb = false;

    /// The object chosen for an account or counterparty line; its name becomes the line's.
    void setObject(qint64 object, const QString& objectName);

    ModelCheck check() const;
    bool save();
    const QString& error() const { return m_error; }
    /// The error that stopped the save, when one did; empty when a check or an answer refused it.
    const std::exception_ptr& failure() const { return m_failure; }

private:
    ravel::Value businessOfSection(const ravel::Value& section);

    DataModule& m_dm;
    qint64 m_id = -1;
    int m_kind = Item;
    qint64 m_budget = -1;
    ravel::Value m_business;
    bool m_r102 = false;
    bool m_r103 = false;
    QString m_error;
    std::exception_ptr m_failure;
};
