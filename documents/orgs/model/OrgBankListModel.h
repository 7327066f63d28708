#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "documents/orgs/model/OrgEntries.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// The bank accounts of one document organisation ("dsOrgBank") as its selector keeps them: each change is
/// sent at once.
class OrgBankListModel {
public:
    explicit OrgBankListModel(DataModule& dm);

    void load(qint64 id_Doc_Org);
    qint64 organisation() const { return m_org; }
    ravel::ClientDataSet& rows() { return cdsOrgBank; }
    bool hasRows() const { return cdsOrgBank.active() && !cdsOrgBank.isEmpty(); }

    BankEntry newBank() const { return NewBankEntry(cdsOrgBank); }
    BankEntry currentBank() const { return CurrentBankEntry(cdsOrgBank); }
    /// Adds or changes the bank and sends the list; a refusal raises "Ошибка при сохранении" and leaves the
    /// change in the list, to go with the next one.
    void putBank(bool append, const BankEntry& entry);
    QString deleteQuestion() const;
    void removeCurrent();
    DocOrgBankChoice currentChoice() const;

private:
    void send();

    ravel::ClientDataSet cdsOrgBank;
    qint64 m_org = -1;
};
