/*
 * Gives documents two starting pieces: lines copied from an operation, and an organisation's
 * default bank asked of the server.
 */
#include "documents/model/DocPrefill.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void AppendOperationLines(ClientDataSet& src, ClientDataSet& out, bool withSums) {
    // Source columns are optional and a missing one gives an empty value; the output columns are
    // used unchecked, so out must have them.
    const Field* name = src.findField(QStringLiteral("WareName"));
    const Field* measure = src.findField(QStringLiteral("MeasureName"));
    const Field* amount = src.findField(QStringLiteral("AmountOper"));
    const Field* price = src.findField(QStringLiteral("PriceOper"));
    const Field* summ = src.findField(QStringLiteral("SummSys"));
    Field* outName = out.fieldByName(QStringLiteral("WareName"));
    Field* outMeasure = out.fieldByName(QStringLiteral("MesName"));
    Field* outAmount = out.fieldByName(QStringLiteral("Amount"));
    Field* outSumm = withSums ? out.fieldByName(QStringLiteral("SummWare")) : nullptr;
    ControlsDisabler quiet(out);
    for (src.first(); !src.eof(); src.next()) {
        out.append();
        outName->setValue(name ? Value(name->asString()) : Value());
        outAmount->setValue(amount ? amount->value() : Value());
        outMeasure->setValue(DataModule::StripBracketPart(measure ? measure->asString() : QString()));
        if (outSumm) {
            const Value s = summ ? summ->value() : Value();
            const double a = amount ? amount->asFloat() : 0.0;
            // An empty sum falls back to price times quantity: 12.5 at 4 gives 50. A sum that is
            // present is taken even when it differs from that product.
            const double v = s.isNull() ? (price ? price->asFloat() : 0.0) * a : s.toDouble();
            outSumm->setValue(Value(Currency::fromDouble(v)));
        }
        out.post();
    }
}

bool DefaultDocOrgBank(DataModule& session, const Value& org, DocOrgBankChoice& bank) {
    if (org.isNull())
        return false;
    // Slot 0 carries the organisation in; the four empty slots are read back after the call. bank
    // is written only on an answer of 1, so otherwise the caller's value survives.
    QVector<Value> args{org, Value(), Value(), Value(), Value()};
    if (session.rsCA->call(names::method::Doc_OrgBankGetDef, args).toInt() != 1)
        return false;
    bank = {args[1], args[2], args[3], args[4]};
    return true;
}
