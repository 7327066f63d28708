/*
 * Builds the list of changes shown for a ware operation and prepares its header row when the
 * operation is copied or corrected. WareChangeList runs the header's fields through logWareItems
 * in three batches, so that the changed lines and the header's sum land at fixed places in the
 * list. StampWareCopy overwrites the identifying fields of the same kind of row. Both work on the
 * caller's dataset and keep nothing between calls.
 */
#include "operations/ware/model/WareOperHeader.h"

#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "core/model/TOperParamz.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/model/WareTexts.h"

using namespace ravel;
using OperFields::fieldValue;
using OperFields::setIfDiffers;

namespace {

// caption is a reference, so the text named in the braces must outlive the call that reads it.
struct WareChangeItem {
    const char* field;
    const QString& caption;
    bool values;
};

void logWareItems(ClientDataSet& header, std::initializer_list<WareChangeItem> items, QStringList& list) {
    const QString fmt = QStringLiteral("0.##");
    for (const WareChangeItem& i : items)
        LogFieldChange(header, QString::fromLatin1(i.field), i.caption, list, i.values, fmt);
}

} // namespace

// Entries follow the order of the calls below, not the order in which the user made the changes.
QStringList WareChangeList(ClientDataSet& header, bool linesChanged, bool headerSum) {
    QStringList list;
    // With no change logged for the header there is nothing to compare field by field, so the
    // result is either the lines' entry alone or an empty list.
    if (header.changeCount() == 0) {
        if (linesChanged)
            list << WareTexts::TxtLinesChanged;
        return list;
    }
    logWareItems(header,
                 {{"Correct", OperTexts::LblCorrect, true},
                  {"SrcName", OperTexts::LblAccount, true},
                  {"ReprName", OperTexts::ChgRepr, true},
                  {"BusinessName", OperTexts::LblBusiness, true}},
                 list);
    if (linesChanged)
        list << WareTexts::TxtLinesChanged;
    if (headerSum)
        logWareItems(header, {{"PriceOper", OperTexts::LblSumm, true}}, list);
    logWareItems(header,
                 {{"CurrencyOperShortName", OperTexts::ChgCurrency, true},
                  {"CurrencyInvShortName", OperTexts::ChgCurrencyInv, true},
                  {"FormalDistribName", OperTexts::ChgFormal, true},
                  {"FuncDistribName", OperTexts::ChgFunc, true},
                  {"Koeff", OperTexts::LblKoef, false},
                  {"Imp_PayBasic", OperTexts::LblPayBasic, true},
                  {"AccInv_PayAssignment", OperTexts::ChgPayAssignment, true},
                  {"Contract", OperTexts::LblContract, true},
                  {"OpComment", OperTexts::ChgComment, false}},
                 list);
    return list;
}

void StampWareCopy(ClientDataSet& header, const TOperParamz& params, const DataModule& dm) {
    setIfDiffers(header, "Correct", Value(params.Correct));
    setIfDiffers(header, "id_OperParent", params.id_OperParent);
    setIfDiffers(header, "CreatorFIO", Value(dm.FIO));
    setIfDiffers(header, "id_UserCreator", dm.id_User);
    setIfDiffers(header, "DateLocal", Value());
    setIfDiffers(header, "OperState", Value(0));
    setIfDiffers(header, "CheckDate", Value());
    setIfDiffers(header, "HasViza", Value(false));
    // OperNum is not touched by the stamps above, so it still holds the loaded operation's number.
    // With Correct set and number 15 the comment becomes TxtCorrection followed by "15"; a plain
    // copy or an empty number leaves OpComment as it was.
    const QString number = fieldValue(header, "OperNum").toString();
    if (params.Correct && !number.isEmpty())
        setIfDiffers(header, "OpComment", Value(OperTexts::TxtCorrection + number));
}
