#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <optional>

class DataModule;

/// One money account as its detail form shows and sends it.
struct AccRecord {
    ravel::Value id = -1; // -1: a new one
    QString name;
    QString bank;
    QString prsnAccName;
    QString corrAccName;
    QString inn;
    QString bik;
    ravel::Value business = -1;
    QString businessName;
    ravel::Value group; // Null or -1: no group
    bool disabled = false;
    bool needSend = true;
    bool showInRoot = false;
};

/// The account details: the stored record ("dsGetAccInfo"), the name of its group, the save ("Acc_Edit").
class AccDetailModel {
public:
    explicit AccDetailModel(DataModule& session) : m_session(session) {}

    /// Fills the record of an existing id from the server; false when it holds none.
    bool load(AccRecord& record) const;
    /// The name of the record's group among its business's groups; none when it has no group or the
    /// business no such group. A loaded record takes the group's id as the group list spells it.
    std::optional<QString> groupName(AccRecord& record, bool loaded) const;
    /// Saves the record; a new one takes the id the server gives. False, with the record untouched, when
    /// the server refuses.
    bool save(AccRecord& record) const;
    /// The last save was refused for a name another account of the business has.
    bool nameTaken() const { return m_nameTaken; }

private:
    DataModule& m_session;
    mutable bool m_nameTaken = false;
};
