#pragma once

#include "core/model/ModelCheck.h"
#include "operations/wizards/model/WizChosenList.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/ClientDataSet.h"

#include <functional>

class DataModule;

struct TSelectedObj;

/// The account-balance write-off: for every chosen account and every currency it holds money in, one
/// visaed finance operation moving the balance to the target (an account or a representative), and with a
/// representative, on request, one offset per currency settling the debt that arises. One run is one
/// server transaction: every operation of it is stored, or none.
class NoDeptAccModel {
public:
    explicit NoDeptAccModel(DataModule& session);

    struct Result {
        int created = 0;   // finance operations
        qint64 lastId = 0; // the last operation stored
    };
    /// (text, position, count) while the run goes; position -1: no bar.
    using Progress = std::function<void(const QString& text, int position, int count)>;

    /// A new business forgets the target and the chosen accounts: they belong to the former one. Answers
    /// whether it changed.
    bool setBusiness(const ravel::Value& business);
    const ravel::Value& business() const { return m_business; }
    /// The currency to write off; Null or an id not above 0: every currency.
    void setCurrency(const ravel::Value& currency) { m_currency = currency; }

    /// The chooser's answer: an account (kind 2) or a representative (kind 7); another kind raises
    /// "Неверный тип возвращаемого значения".
    void setTarget(const TSelectedObj& obj);
    const ravel::Value& accTo() const { return m_accTo; }
    const ravel::Value& reprTo() const { return m_reprTo; }
    const QString& targetName() const { return m_targetName; }
    /// The offsets are offered only towards a representative.
    bool offsetAllowed() const { return !m_reprTo.isNull(); }
    void setOffsetDebt(bool on) { m_offsetDebt = on; }

    WizChosenList chosen;

    /// Target and accounts; "targetName" or "chosen" names the control that takes the focus.
    ModelCheck CheckInput() const;
    /// The question before the run.
    QString confirmText() const;
    /// Writes the operations in one server transaction; raises an error with the reason after rolling it
    /// back, so that nothing of the run stays.
    Result MakeOperations(const Progress& progress = {});

    /// Running totals of what was written off, per currency, with sign (of the last run).
    ravel::ClientDataSet mdSumm;
    ravel::ClientDataSet cdsAccSumm;

private:
    void AddCurrencyTotal(qint64 currency, double amount);

    ravel::Value m_business = -1;
    ravel::Value m_currency;
    ravel::Value m_accTo;
    ravel::Value m_reprTo;
    QString m_targetName;
    bool m_offsetDebt = false;

    DataModule& m_session;
    WizOper m_oper;
};
