/*
 * Moves values between the editor's controls and the operation header, and answers what is missing
 * or changed. beginLoad opens the header and loadedControls reads the first control values from
 * it; later the put methods write the controls back. The checks read the sum and the
 * representative from the header but the type and currency from MoneyControls, so the two must
 * describe the same moment.
 */
#include "operations/finance/model/MoneyFormModel.h"

#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Field.h"

using namespace ravel;
namespace C = MoneyControl;

MoneyControls MoneyFormModel::loadedControls() const {
    MoneyControls c;
    // A new operation has no direction yet, so its type stays -1 and the user must choose;
    // otherwise true gives 0 (incoming) and false gives 1 (outgoing).
    c.typeIndex = m_loadedNew ? -1 : (value("OperTypeIn").toBool() ? 0 : 1);
    c.currency = value("Id_CurrencyOper");
    return c;
}

void MoneyFormModel::beginLoad(const TOperParamz& params, bool mirr) {
    m_params = params;
    // Remembers how the operation was opened. turnIntoNew sets the id to -1 later but leaves this
    // flag alone, so a copy still shows its source's type.
    m_loadedNew = m_params.id_Oper == -1;
    m_highlight = !m_loadedNew;
    openHeader(m_params.id_Oper, mirr);
}

void MoneyFormModel::putIfDiffers(const char* field, const Value& v) {
    if (!Value::sameValue(value(field), v))
        cdsOperFin.fieldByName(QString::fromLatin1(field))->setValue(v);
}

void MoneyFormModel::putCurrency(const MoneyControls& c) {
    putIfDiffers("Id_CurrencyOper", c.currency);
    // The name goes null together with the currency, so a chooser's leftover text is not stored
    // without an id.
    putIfDiffers("CurrencyOperShortName", c.currency.isNull() ? Value() : Value(c.currencyText));
}

void MoneyFormModel::putType(const MoneyControls& c) {
    // With index -1 the header keeps the direction it has, instead of turning into an outgoing
    // operation.
    if (c.typeIndex >= 0)
        putIfDiffers("OperTypeIn", c.typeIndex == 0);
}

void MoneyFormModel::putDistributionNames() {
    for (bool formal : {true, false}) {
        const QString name = distributionName(formal);
        putIfDiffers(formal ? "FormalDistribName" : "FuncDistribName",
                     name.isEmpty() ? Value() : Value(name));
    }
}

ModelCheck MoneyFormModel::checkCounterpartySumCurrency(const MoneyControls& c, bool withCounterparty) const {
    const QString& cap = OperTexts::CapNotAll;
    if (withCounterparty && text("ContrAgentName").isEmpty() &&
        (!value("id_Repr").isNull() || !value("id_Repr_Ex").isNull()))
        return ModelCheck::fail(cap, OperTexts::TxtReprCA, C::Recipient);
    if (value("PriceOper").isNull())
        return ModelCheck::fail(cap, FinTexts::TxtNoSum, C::Sum);
    if (c.currency.isNull())
        return ModelCheck::fail(cap, OperTexts::TxtNoOperCur, C::Currency);
    return ModelCheck::ok();
}

QStringList MoneyFormModel::changeLinesWithDocuments(QList<ChangeSpec> head) {
    namespace F = FinTexts;
    // Distributions are compared by name, not by id, so putDistributionNames has to run first for
    // a new choice to show up here.
    head += {{"FormalDistribName", OperTexts::ChgFormal},
             {"FuncDistribName", OperTexts::ChgFunc},
             {"Koeff", OperTexts::LblKoef, false},
             {"Imp_PayBasic", OperTexts::LblPayBasic},
             {"AccInv_PayAssignment", OperTexts::ChgPayAssignment},
             {"Contract", OperTexts::LblContract},
             {"OpComment", OperTexts::ChgComment, false}};
    return changeLines(head);
}

void MoneyFormModel::addMissingTypeSumCurrency(QSet<QString>& out, const MoneyControls& c) const {
    if (c.typeIndex < 0)
        out << C::Type;
    // Stricter than the null test in checkCounterpartySumCurrency: a sum of 0 is coloured as
    // missing too.
    if (value("PriceOper").isNull() || value("PriceOper").toDouble() == 0)
        out << C::Sum;
    if (c.currency.isNull())
        out << C::Currency;
}

void MoneyFormModel::addMissingDistributions(QSet<QString>& out) const {
    // The list is open only when the header has a business; without one no distribution is asked
    // for.
    if (cdsFormal.active() && distributionName(true).isEmpty())
        out << C::Formal;
    if (cdsFunc.active() && distributionName(false).isEmpty())
        out << C::Func;
}
