/*
 * Drives a money operation between an account and a recipient, with an optional second currency,
 * on the header row cdsOperFin. LoadOper fills the row and its children, chooseAccount and
 * chooseRecipient change the two sides, and StoreControls copies the controls in; CheckData and
 * changeList call it first to see the current input. m_posted remembers what the stored version
 * did to the accounts: LoadOper and StoreOper refresh it, and CheckAmount uses it so that an
 * operation being edited does not count against itself.
 */
#include "operations/finance/model/FinOperModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/OptionFlags.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace ravel;
namespace C = MoneyControl;

namespace {

// Two decimals, halves to even.
double round2(double v) {
    // nearbyint follows the current rounding mode, which is to even by default: 0.125 becomes
    // 12.5, then 12, so 0.12, while 0.375 gives 0.38.
    return std::nearbyint(v * 100) / 100;
}

} // namespace

FinOperModel::FinOperModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget)
    : MoneyFormModel(dm, ext, budget) {}

// List positions 0, 1 and 2 stand for the coefficients 0, 1 and -1; another index, such as -1 for
// no selection, gives 0. indexOfKoeff is the way back.
int FinOperModel::koeffOfIndex(int index) {
    return index == 1 ? 1 : index == 2 ? -1 : 0;
}

int FinOperModel::indexOfKoeff(const Value& koeff) {
    const qint64 k = koeff.isNull() ? 0 : koeff.toInt();
    return k == -1 ? 2 : k == 1 ? 1 : 0;
}

void FinOperModel::LoadOper(const TOperParamz& params) {
    beginLoad(params, params.is_Mirr);
    if (m_params.id_Oper == -1) {
        cdsOperFin.edit();
        cdsOperFin.fieldByName("VatIn")->setValue(Options().FVatIn);
        cdsOperFin.fieldByName("id_Replicator")->setValue(Value());
        cdsOperFin.fieldByName("id_UserCreator")->setValue(m_dm.id_User);
        cdsOperFin.fieldByName("id_OperParent")->setValue(m_params.id_OperParent);
        cdsOperFin.fieldByName("OperVid")->setValue(2);
        Value name, id, bsnName, bsn;
        // The option is tested first, so SingleAcc is not called when it is off. The account and
        // its business are filled in together.
        if (Options().ReadOneObj && m_dm.SingleAcc(name, id, bsnName, bsn)) {
            cdsOperFin.fieldByName("id_business")->setValue(bsn);
            cdsOperFin.fieldByName("BusinessName")->setValue(bsnName);
            cdsOperFin.fieldByName("id_Acc")->setValue(id);
            cdsOperFin.fieldByName("SrcName")->setValue(name);
        }
        cdsOperFin.post();
    } else if (m_params.MakePay) {
        // Payment data replace what was loaded: sum, currency and direction come from the
        // parameters, and the second currency is emptied so that no old counter sum stays beside
        // the new one.
        cdsOperFin.edit();
        cdsOperFin.fieldByName("Id_CurrencyOper")->setValue(m_params.PayCurrency);
        cdsOperFin.fieldByName("PriceOper")->setValue(m_params.PaySumm);
        cdsOperFin.fieldByName("OperTypeIn")->setValue(m_params.PayTypeIn);
        cdsOperFin.fieldByName("Koeff")->setValue(0);
        cdsOperFin.fieldByName("OperVid")->setValue(2);
        cdsOperFin.fieldByName("Id_CurrencySys")->setValue(Value());
        cdsOperFin.fieldByName("SummSys")->setValue(Value());
        qint64 acc = 0;
        QString accName;
        if (m_dm.GetOnlyAccount(businessId(), acc, accName)) {
            cdsOperFin.fieldByName("id_Acc")->setValue(acc);
            cdsOperFin.fieldByName("SrcName")->setValue(accName);
        }
        cdsOperFin.post();
    }
    openDistributions();
    if (m_ext)
        m_ext->LoadExtDataVal(m_params.id_Oper == -1 ? Value() : Value(m_params.id_Oper), business());
    if (m_budget)
        m_budget->Load(m_params.id_Oper, businessId(), -1);
    // Reset before the branches, so a copy or correction keeps an empty record and postedOn gives
    // 0 for it.
    m_posted = Posted{};
    if (m_params.Correct || m_params.IsCopy)
        turnIntoNew(false);
    else if (!m_loadedNew)
        notePosted();
}

void FinOperModel::notePosted() {
    m_posted.stored = true;
    m_posted.in = value("OperTypeIn").toBool();
    m_posted.acc = value("id_Acc");
    m_posted.accExt = value("id_Acc_Ext");
    m_posted.currency = value("Id_CurrencyOper");
    m_posted.sysCurrency = value("Id_CurrencySys");
    m_posted.price = value("PriceOper").toDouble();
    m_posted.sysSum = value("SummSys").toDouble();
}

// Net effect of the stored version on one account in one currency. An incoming 100 with A in
// id_Acc and B in id_Acc_Ext gives +100 for A and -100 for B; outgoing turns both signs. With a
// second currency B's side is measured by SummSys: if that is 120, B gets -120 in the second
// currency and 0 in the first.
double FinOperModel::postedOn(const Value& account, const Value& currency) const {
    const Posted& p = m_posted;
    if (!p.stored)
        return 0;
    const double sign = p.in ? 1 : -1;
    double sum = 0;
    if (Value::sameValue(p.acc, account) && Value::sameValue(p.currency, currency))
        sum += sign * p.price;
    const bool offset = !p.sysCurrency.isNull();
    if (Value::sameValue(p.accExt, account) &&
        Value::sameValue(offset ? p.sysCurrency : p.currency, currency))
        sum -= sign * (offset ? p.sysSum : p.price);
    return sum;
}

MoneyControls FinOperModel::loadedControls() const {
    MoneyControls c = MoneyFormModel::loadedControls();
    c.sysCurrency = value("Id_CurrencySys");
    c.otherCurrency = !c.sysCurrency.isNull();
    c.koeffIndex = indexOfKoeff(value("Koeff"));
    return c;
}

// The type is tested before the account, so when both are absent the type is named.
ModelCheck FinOperModel::recipientAllowed(int typeIndex) const {
    if (typeIndex < 0)
        return ModelCheck::fail(OperTexts::CapNoType, OperTexts::TxtNoType, C::Type);
    if (text("SrcName").isEmpty())
        return ModelCheck::fail(FinTexts::CapChooseAccount, FinTexts::TxtNoAccount, C::Account);
    return ModelCheck::ok();
}

// Later tests override earlier ones: a representative beats the account in id_Acc_Ext, and id_Repr
// beats id_Repr_Ex. The last case is the one for which recipientThroughReprSelector answers true.
void FinOperModel::recipientPreselection(TSelectedObj& obj) const {
    obj.ID = Value();
    obj.ObjType = objkind::None;
    if (!value("id_Acc_Ext").isNull()) {
        obj.ID = value("id_Acc_Ext");
        obj.ObjType = objkind::Account;
    }
    if (!value("id_Repr").isNull()) {
        obj.ID = value("id_Repr");
        obj.ObjType = objkind::Representative;
    } else if (!value("id_Repr_Ex").isNull()) {
        obj.ID = value("id_Repr_Ex");
        obj.ObjType = objkind::Representative;
    }
}

bool FinOperModel::recipientThroughReprSelector() const {
    return !value("id_Repr_Ex").isNull() && value("id_Repr").isNull();
}

void FinOperModel::chooseAccount(const TSelectedObj& obj) {
    // Has to be worked out before id_business is overwritten below, or a change of business would
    // go unnoticed and the old recipient would stay.
    const bool otherBusiness = !Value::sameValue(obj.id_Bsn, business());
    cdsOperFin.edit();
    if (otherBusiness)
        for (const char* f :
             {"id_Repr", "id_Warehouse_Ext", "id_Manufact_Ext", "ReprName", "id_Acc_Ext", "ContrAgentName"})
            cdsOperFin.fieldByName(QString::fromLatin1(f))->setValue(Value());
    cdsOperFin.fieldByName("id_business")->setValue(obj.id_Bsn);
    cdsOperFin.fieldByName("BusinessName")->setValue(obj.BsnName);
    cdsOperFin.fieldByName("id_Acc")->setValue(obj.ID);
    cdsOperFin.fieldByName("SrcName")->setValue(obj.Name);
    cdsOperFin.post();
    if (m_ext)
        m_ext->LoadExtDataVal(Value(), business());
    // Another account of the same business keeps the budget lines the user has chosen.
    if (m_budget && (otherBusiness || !m_budget->cdsBJ_ByOper.active()))
        m_budget->Load(-1, businessId(), -1);
    openDistributions();
}

// The three ids are cleared first, so one kind of recipient does not linger beside another. On a
// bad kind the edit is posted before the throw, and the ids stay empty.
void FinOperModel::chooseRecipient(const TSelectedObj& obj) {
    cdsOperFin.edit();
    for (const char* f : {"id_Acc_Ext", "id_Repr", "id_Repr_Ex"})
        cdsOperFin.fieldByName(QString::fromLatin1(f))->setValue(Value());
    if (obj.ObjType == objkind::Account) {
        cdsOperFin.fieldByName("id_Acc_Ext")->setValue(obj.ID);
    } else if (obj.ObjType == objkind::Representative) {
        cdsOperFin.fieldByName("id_Repr")->setValue(obj.ID);
        cdsOperFin.fieldByName("id_ContrAgent")->setValue(obj.id_ContrAgent);
    } else {
        cdsOperFin.post();
        throw Error(OperTexts::TxtBadKind);
    }
    cdsOperFin.fieldByName("ReprName")->setValue(obj.Name);
    cdsOperFin.fieldByName("ContrAgentName")
        ->setValue(obj.ObjType == objkind::Representative && !obj.CAName.isNull() ? obj.CAName
                                                                                  : Value(QString()));
    cdsOperFin.post();
}

void FinOperModel::StoreControls(const MoneyControls& c) {
    cdsOperFin.edit();
    putCurrency(c);
    // SummSys is left as it is while the second currency is on and emptied with the rest when it
    // is off; RateSys is emptied both ways.
    if (c.otherCurrency) {
        putIfDiffers("Id_CurrencySys", c.sysCurrency);
        putIfDiffers("CurrencySysShortName", c.sysCurrency.isNull() ? Value() : Value(c.sysCurrencyText));
        putIfDiffers("RateSys", Value());
    } else {
        for (const char* f : {"Id_CurrencySys", "CurrencySysShortName", "SummSys", "RateSys"})
            putIfDiffers(f, Value());
    }
    putIfDiffers("Koeff", koeffOfIndex(c.koeffIndex));
    const QString koeffNames[] = {OperTexts::KoefSettle, OperTexts::KoefProfit, OperTexts::KoefCost};
    // qBound keeps the array access within 0 to 2: an index of -1 takes the first name, which fits
    // the 0 that koeffOfIndex gives for it.
    putIfDiffers("KoeffName", koeffNames[qBound(0, c.koeffIndex, 2)]);
    putType(c);
    putDistributionNames();
    cdsOperFin.post();
}

bool FinOperModel::transferBetweenOwn() const {
    return !value("id_Acc").isNull() && !value("id_Acc_Ext").isNull();
}

// The first failure is returned with the control it concerns, so the order of the tests decides
// what the user hears first. Raising m_highlight lets requiredMissing mark the gaps from now on.
ModelCheck FinOperModel::CheckData(const MoneyControls& c) {
    m_highlight = true;
    StoreControls(c);
    const QString& cap = OperTexts::CapNotAll;
    if (c.typeIndex < 0)
        return ModelCheck::fail(cap, OperTexts::TxtNoType, C::Type);
    if (text("SrcName").isEmpty())
        return ModelCheck::fail(cap, FinTexts::TxtNoAccount, C::Account);
    if (text("ReprName").isEmpty())
        return ModelCheck::fail(cap, FinTexts::TxtNoRecipient, C::Recipient);
    if (const ModelCheck rest = checkCounterpartySumCurrency(c, true); !rest.passed())
        return rest;
    if (c.otherCurrency) {
        // A transfer with accounts on both sides takes no second currency. This is told before a
        // missing counter sum, which the user then need not fill in.
        if (transferBetweenOwn())
            return ModelCheck::fail(OperTexts::CapError, FinTexts::TxtOffsetBetweenOwn, C::OtherCurrency);
        if (value("SummSys").isNull())
            return ModelCheck::fail(cap, FinTexts::TxtNoSum, C::SysSum);
        if (c.sysCurrency.isNull())
            return ModelCheck::fail(cap, OperTexts::TxtNoOperCur, C::SysCurrency);
    }
    if (koeffOfIndex(c.koeffIndex) != 0 && transferBetweenOwn())
        return ModelCheck::fail(OperTexts::CapError, FinTexts::TxtKoeffBetweenOwn, C::Koeff);
    return ModelCheck::ok();
}

QStringList FinOperModel::changeList(const MoneyControls& c) {
    StoreControls(c);
    namespace F = FinTexts;
    QList<ChangeSpec> specs{
        {"Correct", OperTexts::LblCorrect}, {"BusinessName", OperTexts::LblBusiness},
        {"SrcName", OperTexts::LblAccount}, {"ReprName", OperTexts::ChgRepr},
        {"PriceOper", OperTexts::LblSumm},  {"CurrencyOperShortName", OperTexts::ChgCurrency}};
    if (c.otherCurrency)
        specs += {{"SummSys", OperTexts::LblSummSys}, {"CurrencySysShortName", F::ChgSysCurrency}};
    return changeLinesWithDocuments(specs);
}

bool FinOperModel::StoreOper() {
    if (!IsModified())
        return false;
    storeHeader(true, true);
    // The saved values now weigh on the accounts, so later calls of CheckAmount have to discount
    // these and not the ones loaded.
    notePosted();
    return true;
}

QSet<QString> FinOperModel::requiredMissing(const MoneyControls& c) const {
    QSet<QString> out;
    if (!m_highlight)
        return out;
    addMissingTypeSumCurrency(out, c);
    if (text("SrcName").isEmpty())
        out << C::Account;
    // A recipient known just by id_Repr_Ex may have a name but is still marked until id_Repr is
    // filled.
    if (text("ReprName").isEmpty() || (!value("id_Repr_Ex").isNull() && value("id_Repr").isNull()))
        out << C::Recipient;
    if (c.otherCurrency) {
        if (value("SummSys").isNull() || value("SummSys").toDouble() == 0)
            out << C::SysSum;
        if (c.sysCurrency.isNull())
            out << C::SysCurrency;
    }
    addMissingDistributions(out);
    return out;
}

bool FinOperModel::CheckAmount(const Value& currency, double& balance) {
    if (value("HasViza").toBool())
        return true;
    const bool in = value("OperTypeIn").toBool();
    // Picks the paying account: id_Acc_Ext for an incoming operation, id_Acc for an outgoing one.
    // Without that account or a currency there is nothing to compare, and the amount passes.
    const Value account = in ? value("id_Acc_Ext") : value("id_Acc");
    if (account.isNull() || currency.isNull())
        return true;
    QVector<Value> args{Value(account.toInt()), Value(), currency};
    // Takes the stored version's own effect out of the server's balance. If 400 is reported after
    // this operation already paid 100, postedOn is -100 and held is 500, so raising the sum to 450
    // passes.
    const double held = m_dm.rsCA->call(names::method::UN_AccSummByCur, args).toDouble() -
                        postedOn(Value(account.toInt()), currency);
    // The margin absorbs floating-point remainders: 500.004 against 500 passes, 500.01 does not.
    // balance is written just when the answer is false.
    if (value("PriceOper").toDouble() - held > 0.005) {
        balance = held;
        return false;
    }
    return true;
}

QString FinOperModel::overBalanceQuestion(double balance) const {
    // Names the same side CheckAmount tested: the recipient pays when the operation is incoming.
    const bool in = value("OperTypeIn").toBool();
    return FinTexts::TxtOverBalance.arg(text(in ? "ReprName" : "SrcName"),
                                        DisplayFormat::formatFloat(balance, DisplayFormat::MoneyShape));
}

ModelCheck FinOperModel::conversionAllowed(const MoneyControls& c) {
    if (c.currency.isNull())
        return ModelCheck::fail(QString(), OperTexts::TxtNoCurrency, C::Currency);
    if (c.sysCurrency.isNull())
        return ModelCheck::fail(QString(), OperTexts::TxtNoCurrency, C::SysCurrency);
    return ModelCheck::ok();
}

void FinOperModel::convertSums(int direction, double operRate, double sysRate) {
    cdsOperFin.checkBrowseMode();
    if (sysRate == 0)
        return;
    const double ratio = operRate / sysRate;
    // With rates 90 and 75 the ratio is 1.2: direction 0 turns a PriceOper of 100 into a SummSys
    // of 120, and another direction turns 120 back into 100. The way back is skipped at ratio 0,
    // where it would divide by zero.
    if (direction == 0)
        set({{"SummSys", round2(value("PriceOper").toDouble() * ratio)}});
    else if (ratio != 0)
        set({{"PriceOper", round2(value("SummSys").toDouble() / ratio)}});
}
