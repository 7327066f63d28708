#pragma once

#include "core/model/ModelCheck.h"
#include "operations/wizards/model/WizChosenList.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/ClientDataSet.h"

#include <functional>

class DataModule;

/// The settling of counterparties' debts. Settling mode: per chosen counterparty and currency of its debt
/// one visaed offset on its first representative for the debt. Payment-offset mode: the server offsets each
/// chosen counterparty's payments ("OffPayment"). One run is one server transaction: all or nothing.
class NoDeptCAModel {
public:
    explicit NoDeptCAModel(DataModule& session);

    struct Result {
        int created = 0;   // offsets; in payment-offset mode the counterparties sent
        qint64 lastId = 0; // the last offset stored (0 in payment-offset mode)
    };
    using Progress = std::function<void(const QString& text, int position, int count)>;

    void setOffPayment(bool on) { m_offPayment = on; }
    bool offPayment() const { return m_offPayment; }
    /// A new business forgets the chosen counterparties of the former one; answers whether it changed.
    bool setBusiness(const ravel::Value& business);
    const ravel::Value& business() const { return m_business; }
    void setCurrency(const ravel::Value& currency) { m_currency = currency; }

    WizChosenList chosen;
    /// Chooses the counterparty under its name as the server gives it.
    void chooseCounterparty(const ravel::Value& id);

    ModelCheck CheckInput() const;
    QString confirmText() const;
    /// Raises an error with the reason after rolling the run back (a refused offset, a counterparty with a
    /// debt and no representative, a refusal of "OffPayment").
    Result MakeOperations(const Progress& progress = {});

    ravel::ClientDataSet cdsCASumm;

private:
    bool m_offPayment = false;
    ravel::Value m_business = -1;
    ravel::Value m_currency;

    DataModule& m_session;
    WizOper m_oper;
};
