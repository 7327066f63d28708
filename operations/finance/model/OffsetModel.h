#pragma once

#include "core/model/TSelectedObj.h"
#include "operations/finance/model/MoneyFormModel.h"

/// The offset (kind 4) without its frame: settles a debt with a counterparty through one of its
/// representatives without money passing through an own account. A same-day offset made from a finance
/// operation keeps that operation's date itself and moves its new operation there in the save's own
/// transaction.
class OffsetModel : public MoneyFormModel {
public:
    OffsetModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget);

    void LoadOper(const TOperParamz& params) override;
    /// The date a same-day offset is moved to (Null: none).
    const ravel::Value& offDate() const { return m_offDate; }

    void reprPreselection(TSelectedObj& obj) const;
    bool reprThroughReprSelector() const;
    /// The representative chosen, with its counterparty and business; a new business brings its own
    /// extra-data fields and budget lines.
    void chooseRepr(const TSelectedObj& obj);
    /// The sum from the counterparty's debt in the chosen currency ("GetCASumm"): the debt the business owes
    /// for an outgoing offset, the counterparty's own for an incoming one; otherwise the message.
    ModelCheck SumFromDebt(const MoneyControls& c);

    void StoreControls(const MoneyControls& c) override;
    ModelCheck CheckData(const MoneyControls& c) override;
    QStringList changeList(const MoneyControls& c) override;
    /// The header, extra data and budget lines in one server transaction, with the move of a same-day offset
    /// to its date; a refused move rolls everything back and raises its reason.
    bool StoreOper() override;
    QSet<QString> requiredMissing(const MoneyControls& c) const override;

    /// The parameters of the payment for this offset, in its own currency and to the cent.
    TOperParamz payParams() const;
    /// "Создать платеж, " with the payment's direction, sum and currency.
    QString payCaption(const QString& currencyText) const;

private:
    ravel::Value m_offDate;
};
