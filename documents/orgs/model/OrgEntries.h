#pragma once

#include "platform/data/Value.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace ravel {
class ClientDataSet;
}

/// A bank account of an organisation as its dialog edits it; BIK is the digits typed.
struct BankEntry {
    QString Bank;
    QString BIK;
    QString Acc;
    QString CorAcc;
    bool isDefault = false;
};

/// An entry of an organisation's lists ("Val" and its default mark): a cashier's name or a VAT rate.
struct DetailEntry {
    ravel::Value Val;
    bool isDefault = false;
};

// The lists of an organisation whose entries carry a default mark: at most one of them holds it.

/// Appends a row (append) or changes the current one: a ticked default first clears flagField on every other
/// row, then the row takes values, the mark, and is posted.
void PutOrgEntry(ravel::ClientDataSet& ds, bool append, const QVector<QPair<QString, ravel::Value>>& values,
                 const QString& flagField, bool isDefault);
/// A new bank: empty, offered as the default when the list has none yet.
BankEntry NewBankEntry(const ravel::ClientDataSet& banks);
BankEntry CurrentBankEntry(const ravel::ClientDataSet& banks);
void PutBankEntry(ravel::ClientDataSet& banks, bool append, const BankEntry& entry);
/// The current row's value of field, Null on an empty or closed list.
ravel::Value CurrentOrgValue(const ravel::ClientDataSet& ds, const QString& field);
