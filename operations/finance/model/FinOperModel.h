#pragma once

#include "core/model/TSelectedObj.h"
#include "operations/finance/model/MoneyFormModel.h"

/// The finance operation (kind 2) without its frame: money into or out of an own account, from or to
/// another own account or a representative, with an optional offset sum in a second currency; its loading
/// for every opening mode, the choice of account and recipient, the checks, the change list, the store and
/// the check of the account's balance before a visa.
class FinOperModel : public MoneyFormModel {
public:
    FinOperModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget);

    void LoadOper(const TOperParamz& params) override;
    /// The controls as the loaded header has them (the type is none for a new operation).
    MoneyControls loadedControls() const;

    static int koeffOfIndex(int index);
    static int indexOfKoeff(const ravel::Value& koeff);

    /// Whether the recipient may be chosen now: a type and an account first.
    ModelCheck recipientAllowed(int typeIndex) const;
    /// The preselection of the recipient chooser: a representative (kind 7) wins over an account (2).
    void recipientPreselection(TSelectedObj& obj) const;
    /// A representative held only in "id_Repr_Ex" is chosen through the representative selector.
    bool recipientThroughReprSelector() const;
    /// The account chosen (business and account of obj). The recipient, and the extra-data values, go
    /// when the business changes; the budget lines are read anew only then.
    void chooseAccount(const TSelectedObj& obj);
    /// The recipient chosen: an own account (kind 2) or a representative (7). Any other kind raises
    /// "Неверный тип возвращаемого значения" with the recipient cleared.
    void chooseRecipient(const TSelectedObj& obj);

    void StoreControls(const MoneyControls& c) override;
    ModelCheck CheckData(const MoneyControls& c) override;
    QStringList changeList(const MoneyControls& c) override;
    bool StoreOper() override;
    QSet<QString> requiredMissing(const MoneyControls& c) const override;

    /// False, with the balance, when the sum taken from an own account exceeds its balance in the
    /// operation's currency by more than 0.005; a visaed operation is not asked.
    bool CheckAmount(const ravel::Value& currency, double& balance);
    /// The over-balance question: the account's name and the balance CheckAmount found, the figure the sum
    /// exceeds (without this operation, which is stored before its visa and would count against itself).
    QString overBalanceQuestion(double balance) const;

    /// The conversion of the sums at the rates of one unit of each currency: direction 0 computes the offset
    /// sum from the operation's, 1 the reverse; two decimals, halves to even.
    void convertSums(int direction, double operRate, double sysRate);
    /// The sum's currencies are chosen (the conversion's own check; its caption is empty).
    static ModelCheck conversionAllowed(const MoneyControls& c);

private:
    /// What the stored operation put on its accounts, so that a balance that already holds it is not
    /// charged twice.
    struct Posted {
        bool stored = false;
        bool in = false;
        ravel::Value acc, accExt, currency, sysCurrency;
        double price = 0;
        double sysSum = 0;
    };
    bool transferBetweenOwn() const;
    void notePosted();
    double postedOn(const ravel::Value& account, const ravel::Value& currency) const;

    Posted m_posted;
};
