#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/Value.h"

#include <QString>
#include <exception>

class DataModule;

/// The section dialog without its window: the section's record from "dsBJTProp", the name checks of "OK"
/// (blank, taken among its siblings), the change list asked about, and the save through "BJ_TreeEdit".
class BJSectionModel {
public:
    explicit BJSectionModel(DataModule& dm) : m_dm(dm) {}

    /// id -1 for a new section under parent (Null: a base group) on the side given.
    void load(qint64 id, qint64 budget, const ravel::Value& parent, bool side);
    qint64 id() const { return m_id; }
    qint64 budget() const { return m_budget; }
    bool isDeb() const { return m_isDeb; }
    QString caption() const;

    QString name;
    ravel::Value pid;
    QString pName;
    /// The parent chosen in the picker (Null: a base group).
    void setParent(const ravel::Value& parent, const QString& parentName);

    ModelCheck check() const;
    /// The change list of an existing section's name ("Название: old -> new"); empty when unchanged.
    QStringList changes() const;
    bool save();
    const QString& error() const { return m_error; }
    /// The error that stopped the save, when one did; empty when a check or an answer refused it.
    const std::exception_ptr& failure() const { return m_failure; }

private:
    DataModule& m_dm;
    qint64 m_id = -1;
    qint64 m_budget = -1;
    bool m_isDeb = false;
    QString m_storedName;
    QString m_error;
    std::exception_ptr m_failure;
};
