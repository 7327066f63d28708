#pragma once

#include "core/model/ModelCheck.h"
#include "documents/orgs/model/OrgEntries.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// One document organisation as its editor holds it: the header ("dsOrgGetProp"), its banks ("dsOrgBank"),
/// VAT rates and cashiers ("dsOrgDet" by "DT"). Everything stays local until save(), which sends the
/// header and the three lists in one server transaction.
class DocOrgModel {
public:
    enum class List { Banks, Cashiers, VatRates };

    explicit DocOrgModel(DataModule& dm);

    /// Opens the organisation (-1: a new one of business, not the default).
    void load(qint64 business, qint64 id);
    /// The organisation's id; -1 until a new one is saved.
    qint64 id() const { return m_id; }

    ravel::ClientDataSet& header() { return cdsDocOrg; }
    ravel::ClientDataSet& list(List which);
    ravel::Value headerValue(const QString& field) const;
    void setHeaderValue(const QString& field, const ravel::Value& value);

    /// The name is required.
    ModelCheck check() const;
    /// Sends "Doc_OrgEdit", then the banks, the VAT rates and the cashiers stamped with the saved id, and
    /// commits. Any failure rolls the transaction back, leaves the editor's rows and id as they were before
    /// the call, so that the user's input survives, and reaches the caller with its message.
    void save();

    bool hasRows(List which) const;
    BankEntry newBank() const { return NewBankEntry(cdsOrgBank); }
    BankEntry currentBank() const { return CurrentBankEntry(cdsOrgBank); }
    void putBank(bool append, const BankEntry& entry) { PutBankEntry(cdsOrgBank, append, entry); }
    /// A new cashier or rate: empty (a rate 0), offered as the default when its list is empty.
    DetailEntry newDetail(List which) const;
    DetailEntry currentDetail(List which) const;
    void putDetail(List which, bool append, const DetailEntry& entry);
    /// The question that confirms deleting the current entry.
    QString deleteQuestion(List which) const;
    void removeCurrent(List which);

private:
    const ravel::ClientDataSet& listOf(List which) const;

    DataModule& m_dm;
    ravel::ClientDataSet cdsDocOrg;
    ravel::ClientDataSet cdsOrgBank;
    ravel::ClientDataSet cdsOrgDetVAT;
    ravel::ClientDataSet cdsOrgDetCasser;
    qint64 m_id = -1;
};
