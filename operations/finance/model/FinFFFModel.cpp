/*
 * Fills, checks and stores a finance opening balance on the header row cdsOperFin. It is built
 * without extra data or budget models, and StoreOper asks for neither to be stored. chooseObject
 * puts the account or representative into the row and StoreControls adds what the controls hold;
 * CheckData and changeList call StoreControls first, so they judge the current input.
 */
#include "operations/finance/model/FinFFFModel.h"

#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"

using namespace ravel;
namespace C = MoneyControl;

FinFFFModel::FinFFFModel(DataModule& dm) : MoneyFormModel(dm, nullptr, nullptr) {}

void FinFFFModel::LoadOper(const TOperParamz& params) {
    beginLoad(params, false);
    // A new operation has no kind to test yet; it gets FinanceOpening just below.
    if (!m_loadedNew && value("OperVid").toInt() != ravel::operkind::FinanceOpening)
        throw Error(FinTexts::TxtNotFinance);
    if (m_loadedNew)
        set({{"Correct", false},
             {"id_Replicator", Value()},
             {"id_UserCreator", m_dm.id_User},
             {"CreatorFIO", m_dm.FIO},
             {"id_OperParent", m_params.id_OperParent},
             {"OperVid", ravel::operkind::FinanceOpening},
             {"VatIn", true}}); // this editor has no VAT flag: the save sends True
    if (m_params.Correct || m_params.IsCopy)
        turnIntoNew(true);
}

// chooseObject writes an account's name into ReprName too, so SrcName serves when ReprName is
// empty.
QString FinFFFModel::objectText() const {
    const QString repr = text("ReprName");
    return repr.isEmpty() ? text("SrcName") : repr;
}

// The representative is looked at last, so it wins if both ids are filled.
void FinFFFModel::recipientPreselection(TSelectedObj& obj) const {
    obj.ID = Value();
    obj.ObjType = objkind::None;
    if (!value("id_Acc").isNull()) {
        obj.ID = value("id_Acc");
        obj.ObjType = objkind::Account;
    }
    if (!value("id_Repr").isNull()) {
        obj.ID = value("id_Repr");
        obj.ObjType = objkind::Representative;
    }
}

void FinFFFModel::chooseObject(const TSelectedObj& obj) {
    cdsOperFin.edit();
    auto put = [this](const char* name, const Value& v) {
        cdsOperFin.fieldByName(QString::fromLatin1(name))->setValue(v);
    };
    put("id_business", obj.id_Bsn);
    put("BusinessName", obj.BsnName);
    // Both ids are cleared first, so after a choice just one of them is set and the earlier object
    // cannot linger.
    put("id_Repr", Value());
    put("ReprName", Value());
    put("id_Acc", Value());
    put("ContrAgentName",
        obj.ObjType == objkind::Representative && !obj.CAName.isNull() ? obj.CAName : Value(QString()));
    if (obj.ObjType == objkind::Account) {
        put("id_Acc", obj.ID);
    } else if (obj.ObjType == objkind::Representative) {
        put("id_Repr", obj.ID);
    } else {
        // The post ends the edit before the error leaves; the object's ids and name stay cleared.
        cdsOperFin.post();
        throw Error(OperTexts::TxtBadKind);
    }
    put("ReprName", obj.Name);
    cdsOperFin.post();
}

void FinFFFModel::StoreControls(const MoneyControls& c) {
    cdsOperFin.edit();
    putCurrency(c);
    // This operation has one currency and no distributions, so the second currency's fields and
    // the distribution ids are emptied and the coefficient is zero.
    for (const char* f : {"Id_CurrencySys", "CurrencySysShortName", "SummSys", "RateSys", "id_FormalDistrib",
                          "id_FuncDistrib"})
        putIfDiffers(f, Value());
    putIfDiffers("Koeff", 0);
    putType(c);
    cdsOperFin.post();
}

ModelCheck FinFFFModel::CheckData(const MoneyControls& c) {
    m_highlight = true;
    StoreControls(c);
    const QString& cap = OperTexts::CapNotAll;
    if (c.typeIndex < 0)
        return ModelCheck::fail(cap, OperTexts::TxtNoType, C::Type);
    // An account or a representative satisfies this, since objectText takes the name of either.
    if (objectText().isEmpty())
        return ModelCheck::fail(cap, FinTexts::TxtNoAccount, C::Account);
    return checkCounterpartySumCurrency(c, false);
}

QStringList FinFFFModel::changeList(const MoneyControls& c) {
    StoreControls(c);
    namespace F = FinTexts;
    return changeLinesWithDocuments({{"Correct", OperTexts::LblCorrect},
                                     {"BusinessName", OperTexts::LblBusiness},
                                     {"PriceOper", OperTexts::LblSumm},
                                     {"CurrencyOperName", OperTexts::ChgCurrency}});
}

bool FinFFFModel::StoreOper() {
    return IsModified() && storeHeader(false, false);
}

QSet<QString> FinFFFModel::requiredMissing(const MoneyControls& c) const {
    QSet<QString> out;
    // CheckData raises m_highlight; while it is down nothing is marked.
    if (!m_highlight)
        return out;
    addMissingTypeSumCurrency(out, c);
    if (objectText().isEmpty())
        out << C::Account;
    return out;
}
