#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/Value.h"

#include <QString>
#include <exception>

class DataModule;

/// The budget dialog without its window: a budget's name and period read from "dsBJProp", the checks of
/// "OK", and the save; a copy is created and filled from its source in one server transaction.
class BJPropModel {
public:
    explicit BJPropModel(DataModule& dm) : m_dm(dm) {}

    /// id -1 for a new budget; copy: the dialog shows the budget given and saves a new one filled from it.
    void load(qint64 id, const ravel::Value& business, bool copy);
    qint64 id() const { return m_id; }
    bool isCopy() const { return m_source > 0; }
    QString name;
    ravel::Value from, to;

    ModelCheck check() const;
    /// Saves the name and period (and a copy's content); false with the reason in error() when refused.
    bool save();
    const QString& error() const { return m_error; }
    /// The error that stopped the save, when one did; empty when a check or an answer refused it.
    const std::exception_ptr& failure() const { return m_failure; }

private:
    DataModule& m_dm;
    qint64 m_id = -1;
    qint64 m_source = -1;
    ravel::Value m_business;
    QString m_error;
    std::exception_ptr m_failure;
};
