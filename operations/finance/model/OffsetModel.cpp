/*
 * Editing rules of an offset operation, kept on the header dataset that the base class loads and
 * saves. LoadOper opens a new or stored operation and, for a correction or a copy, goes on to turn
 * what it loaded into a new offset. The choosers then write through chooseRepr and SumFromDebt.
 * CheckData first stores the controls and then judges them, so the checks see what the user typed.
 * StoreOper saves; a same-day offset also carries m_offDate from LoadOper to the save, which moves
 * the new operation to that date.
 */
#include "operations/finance/model/OffsetModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace C = MoneyControl;

OffsetModel::OffsetModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget)
    : MoneyFormModel(dm, ext, budget) {}

void OffsetModel::LoadOper(const TOperParamz& params) {
    // The model can be loaded again, and a date left from an earlier same-day offset would move
    // the next new operation.
    m_offDate = Value();
    beginLoad(params, params.is_Mirr);
    // Only a new operation gets these defaults; a stored one keeps its header and opens its
    // distributions instead.
    if (m_loadedNew)
        set({{"Correct", false},
             {"CreatorFIO", m_dm.FIO},
             {"id_UserCreator", m_dm.id_User},
             {"id_OperParent", m_params.id_OperParent},
             {"OperVid", 4},
             {"VatIn", true}}); // this editor has no VAT flag: the save sends True
    else
        openDistributions();
    // The extra data of a new operation is asked for with a Null id, so only the business decides
    // what is loaded.
    if (m_ext)
        m_ext->LoadExtDataVal(m_loadedNew ? Value() : Value(m_params.id_Oper), business());
    if (m_budget) {
        m_budget->Load(m_params.id_Oper, businessId(), -1);
        if (m_loadedNew)
            m_budget->MarkAllNotUse();
    }
    // A plain opening ends here. Below, the loaded operation serves only as the source of a new
    // one.
    if (!m_params.Correct && !m_params.IsCopy)
        return;
    // The source's date and direction are read while the header still holds them. The offset runs
    // against its source: an incoming operation gives an outgoing offset, and the account is
    // cleared because no own account takes part.
    if (m_params.OffSameDay) {
        m_offDate = value("DateCreate");
        set({{"OperTypeIn", !value("OperTypeIn").toBool()}, {"id_Acc", Value()}, {"Koeff", 0}});
    }
    set({{"OperVid", 4}});
    turnIntoNew(false);
}

// The chooser opens on id_Repr and falls back on id_Repr_Ex when that is Null; with both Null the
// preselected id is Null too.
void OffsetModel::reprPreselection(TSelectedObj& obj) const {
    obj.ObjType = objkind::Representative;
    obj.ID = !value("id_Repr").isNull() ? value("id_Repr") : value("id_Repr_Ex");
}

bool OffsetModel::reprThroughReprSelector() const {
    return !value("id_Repr_Ex").isNull() && value("id_Repr").isNull();
}

void OffsetModel::chooseRepr(const TSelectedObj& obj) {
    // Compared before the set below, which overwrites the business and would make the two equal.
    const bool otherBusiness = !Value::sameValue(obj.id_Bsn, business());
    set({{"id_Repr_Ex", Value()},
         {"id_business", obj.id_Bsn},
         {"BusinessName", obj.BsnName},
         {"id_Repr", obj.ID},
         {"id_ContrAgent", obj.id_ContrAgent},
         {"ContrAgentName", obj.CAName.isNull() ? Value(QString()) : obj.CAName},
         {"ReprName", obj.Name}});
    if (m_ext)
        m_ext->LoadExtDataVal(Value(), business());
    // Another representative of the same business keeps the budget lines the user has chosen.
    if (m_budget && (otherBusiness || !m_budget->cdsBJ_ByOper.active())) {
        // Loaded as for a new operation (-1), which is also what lets MarkAllNotUse touch the
        // lines: it leaves those of a stored operation alone.
        m_budget->Load(-1, businessId(), -1);
        if (isNew())
            m_budget->MarkAllNotUse();
    }
    openDistributions();
}

// The sign of the server's answer decides which type fits, and the sum is its absolute value. An
// answer of 150 needs type index 1 and gives 150; -150 needs index 0 and also gives 150. With the
// other type the user gets a message and PriceOper stays as it was.
ModelCheck OffsetModel::SumFromDebt(const MoneyControls& c) {
    if (text("ReprName").isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, OperTexts::TxtNoRepr, C::Recipient);
    if (c.currency.isNull())
        return ModelCheck::fail(QString(), OperTexts::TxtNoCurrency, C::Currency);
    QVector<Value> args{c.currency, Value(value("id_ContrAgent").toInt())};
    const double debt = m_dm.rsCA->call(names::method::GetCASumm, args).toDouble();
    double sum = 0;
    if (debt > 0) {
        if (c.typeIndex != 1)
            return ModelCheck::fail(QString(), FinTexts::TxtNoDebtsTo + c.currencyText, C::Currency);
        sum = debt;
    } else {
        if (c.typeIndex != 0)
            return ModelCheck::fail(QString(), FinTexts::TxtNoDebts + c.currencyText, C::Currency);
        // An answer of 0 also comes here, and negating it gives -0.0; adding 0.0 turns that into a
        // plain zero, so no minus sign can show.
        sum = -debt + 0.0;
    }
    set({{"PriceOper", sum}});
    return ModelCheck::ok();
}

void OffsetModel::StoreControls(const MoneyControls& c) {
    cdsOperFin.edit();
    putCurrency(c);
    putIfDiffers("Koeff", 0);
    putType(c);
    putDistributionNames();
    cdsOperFin.post();
}

ModelCheck OffsetModel::CheckData(const MoneyControls& c) {
    // From the first check on, requiredMissing reports the empty fields; before it a fresh form
    // shows none.
    m_highlight = true;
    StoreControls(c);
    const QString& cap = OperTexts::CapNotAll;
    if (c.typeIndex < 0)
        return ModelCheck::fail(cap, OperTexts::TxtNoType, C::Type);
    if (text("ReprName").isEmpty())
        return ModelCheck::fail(cap, OperTexts::TxtNoRepr, C::Recipient);
    return checkCounterpartySumCurrency(c, true);
}

QStringList OffsetModel::changeList(const MoneyControls& c) {
    // The comparison reads the dataset, so values still in the controls have to be stored first.
    StoreControls(c);
    namespace F = FinTexts;
    return changeLinesWithDocuments({{"Correct", OperTexts::LblCorrect},
                                     {"SrcName", OperTexts::LblAccount},
                                     {"ReprName", OperTexts::ChgRepr},
                                     {"BusinessName", OperTexts::LblBusiness},
                                     {"PriceOper", OperTexts::LblSumm},
                                     {"CurrencyOperShortName", OperTexts::ChgCurrency},
                                     {"CurrencyInvName", OperTexts::ChgCurrencyInv}});
}

bool OffsetModel::StoreOper() {
    if (!IsModified())
        return false;
    // The date is moved only for an operation not stored yet; a later save of the same offset
    // takes the plain path.
    const bool moves = m_params.OffSameDay && isNew() && !m_offDate.isNull();
    if (!moves)
        return storeHeader(true, true);
    // The save gives the operation its id and marks the budget lines as sent. Both are kept as
    // they were, so that after a rollback the form still holds an unsaved operation and can be
    // saved again.
    const int before = m_params.id_Oper;
    ClientDataSet* lines = m_budget && m_budget->cdsBJ_ByOper.active() ? &m_budget->cdsBJ_ByOper : nullptr;
    const QByteArray linesBefore = lines ? lines->saveToBytes() : QByteArray();
    try {
        // Leaving the block without Commit, as the throw below does, undoes the header together
        // with the date.
        ServerTransGuard trans(m_dm.rsCA);
        storeHeader(true, true);
        // Uses the id that storeHeader has just put into m_params, so the call cannot come before
        // it.
        if (m_dm.rsCA->call(names::method::OP_ReplaceDate_CH, {m_params.id_Oper, m_offDate}).toInt() != 1)
            throw Error(FinTexts::TxtDateNotMoved);
        trans.Commit();
    } catch (...) {
        m_params.id_Oper = before;
        if (lines)
            lines->loadFromBytes(linesBefore);
        throw;
    }
    return true;
}

QSet<QString> OffsetModel::requiredMissing(const MoneyControls& c) const {
    QSet<QString> out;
    if (!m_highlight)
        return out;
    addMissingTypeSumCurrency(out, c);
    if (text("ReprName").isEmpty())
        out << C::Recipient;
    addMissingDistributions(out);
    return out;
}

// The payment runs against the offset: an incoming offset is settled by an outgoing payment, hence
// the negated type.
TOperParamz OffsetModel::payParams() const {
    TOperParamz p;
    p.id_Oper = m_params.id_Oper;
    p.MakePay = true;
    p.IsCopy = true;
    p.PayCurrency = value("Id_CurrencyOper");
    // The payment settles the offset to the cent: rounding it to whole units would leave a debt behind.
    p.PaySumm = value("PriceOper");
    p.PayTypeIn = !value("OperTypeIn").toBool();
    return p;
}

// Shows the payment's direction, not the offset's, by the same reversal as payParams: an incoming
// offset gets the text for outgoing.
QString OffsetModel::payCaption(const QString& currencyText) const {
    const QString direction = value("OperTypeIn").toBool() ? OperTexts::TypeOut : OperTexts::TypeIn;
    return OperTexts::MnuPayPrefix + direction + QLatin1Char(' ') +
           DisplayFormat::formatFloat(value("PriceOper").toDouble(), DisplayFormat::MoneyShape).trimmed() +
           QLatin1Char(' ') + currencyText;
}
