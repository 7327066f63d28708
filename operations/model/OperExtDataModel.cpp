/*
 * Loads the extra-data rows of an operation or a business, lets the current row be edited locally
 * and lays the values out in a flat array. A row keeps its value in one of three columns, and its
 * type picks which; valueField holds that mapping for display, reading and editing. LoadExtDataVal
 * or an earlier prefetchOper fills the dataset, the edit methods post into it, and
 * GetExtDataParams finally reads the rows back out.
 */
#include "operations/model/OperExtDataModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/OperTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

namespace names = ravel::names;

using ravel::Value;

namespace {

const QString FType = QStringLiteral("Type");
const QString FNum = QStringLiteral("NumPrm");
const QString FParName = QStringLiteral("ParName");
const QString FDig = QStringLiteral("DigVal");
const QString FStr = QStringLiteral("StrVal");
const QString FDate = QStringLiteral("DateVal");
// Places per type: three types of 15 make up the 45 of ValueCount, so the two constants must
// change together.
constexpr int PerType = 15;

// Returns a reference, so the empty name for unknown types has to be a static; callers test it
// with isEmpty before looking up a field.
const QString& valueField(int type) {
    static const QString none;
    switch (type) {
    case 1:
        return FDig;
    case 2:
        return FStr;
    case 3:
        return FDate;
    default:
        return none;
    }
}

} // namespace

OperExtDataModel::OperExtDataModel(ravel::ServerConnection& connection) {
    cdsExtData.setProvider(&connection, names::provider::dsExtData_v2);
    // The value column shows the value of the row's own type.
    cdsExtData.addField(ValueTextField, ravel::FieldType::String, 100, ravel::FieldKind::Calculated);
    // Runs per row and takes the type from that row, so one text column can show numbers, texts
    // and dates; a type outside 1 to 3 gives the text of a Null value.
    cdsExtData.onCalcFields = [](ravel::ClientDataSet& ds) {
        const QString& own = valueField(static_cast<int>(ds.fieldByName(FType)->value().toInt()));
        const Value v = own.isEmpty() ? Value() : ds.fieldByName(own)->value();
        QString text;
        if (v.kind() == Value::Kind::DateTime)
            text = ravel::DisplayFormat::formatDateTime(v.asDateTime(), QStringLiteral("dd.mm.yyyy"));
        else if (v.isNumeric())
            text = ravel::DisplayFormat::formatFloat(v.toDouble(), QStringLiteral("0.##"));
        else
            text = v.toString();
        ds.fieldByName(ValueTextField)->setValue(Value(text));
    };
}

OperExtDataModel::OperExtDataModel(DataModule& session) : OperExtDataModel(*session.rsCA) {}

void OperExtDataModel::LoadExtDataVal(const Value& oper, const Value& business) {
    // Compares the business only, not the operation. Returning here keeps the rows with their
    // local edits, which a reopen would replace by the server's; a Null business always reloads.
    if (!business.isNull() && Value::sameValue(business, m_business))
        return;
    m_oper = oper;
    m_business = business;
    cdsExtData.close();
    cdsExtData.setParam(OperTexts::ParOper, oper);
    // The business is sent only when there is no operation; otherwise the operation alone selects
    // the rows.
    cdsExtData.setParam(OperTexts::ParBusiness, oper.isNull() ? business : Value());
    cdsExtData.open();
}

void OperExtDataModel::prefetchOper(qint64 oper) {
    // An open dataset is in use, so its parameters stay untouched. The two set below equal those
    // LoadExtDataVal sets for a non-Null operation, which lets its open match the request sent
    // ahead.
    if (cdsExtData.active())
        return;
    cdsExtData.setParam(OperTexts::ParOper, Value(oper));
    cdsExtData.setParam(OperTexts::ParBusiness, Value());
    cdsExtData.prefetch();
}

void OperExtDataModel::GetExtDataParams(QVector<Value>& values) const {
    if (!cdsExtData.active())
        return;
    // Grows a short array but never shrinks a longer one; while the dataset is closed the array is
    // left exactly as it came.
    if (values.size() < ValueCount)
        values.resize(ValueCount);
    const int type = cdsExtData.fieldIndex(FType);
    const int num = cdsExtData.fieldIndex(FNum);
    const int dig = cdsExtData.fieldIndex(FDig);
    const int str = cdsExtData.fieldIndex(FStr);
    const int date = cdsExtData.fieldIndex(FDate);
    for (int row = 0; row < cdsExtData.visibleRowCount(); ++row) {
        const qint64 t = cdsExtData.valueAt(row, type).toInt();
        const qint64 n = cdsExtData.valueAt(row, num).toInt();
        // Keeps the index computed below within 0 to 44; a number such as 16 would otherwise land
        // in the next type's block.
        if (n < 1 || n > PerType || t < 1 || t > 3)
            continue;
        const int field = t == 1 ? dig : t == 2 ? str : date;
        // Type 2, number 3 goes to 15 + 2 = 17, and type 3, number 15 to 30 + 14 = 44, the last
        // place.
        values[static_cast<int>((t - 1) * PerType + n - 1)] = cdsExtData.valueAt(row, field);
    }
}

bool OperExtDataModel::canEdit() const {
    return cdsExtData.active() && !cdsExtData.isEmpty();
}

bool OperExtDataModel::isTextRow(int visibleRow) const {
    return cdsExtData.valueAt(visibleRow, cdsExtData.fieldIndex(FType)).toInt() == 2;
}

int OperExtDataModel::currentType() const {
    if (!canEdit())
        return 0;
    return static_cast<int>(cdsExtData.fieldByName(FType)->value().toInt());
}

Value OperExtDataModel::currentValue() const {
    const QString& field = valueField(currentType());
    return field.isEmpty() ? Value() : cdsExtData.fieldByName(field)->value();
}

QString OperExtDataModel::editCaption() const {
    return OperTexts::CapParamValue + cdsExtData.fieldByName(FParName)->asString();
}

void OperExtDataModel::setCurrentValue(const Value& value) {
    const int type = currentType();
    if (type == 0)
        return;
    cdsExtData.edit();
    // Writing all three columns in one edit clears whatever the other two held, so a row never
    // carries values of two types after this.
    for (int t = 1; t <= 3; ++t)
        cdsExtData.fieldByName(valueField(t))->setValue(t == type ? value : Value());
    cdsExtData.post();
}

void OperExtDataModel::clearCurrent() {
    if (!canEdit())
        return;
    cdsExtData.edit();
    for (int t = 1; t <= 3; ++t)
        cdsExtData.fieldByName(valueField(t))->setValue(Value());
    cdsExtData.post();
}

void OperExtDataModel::pasteText(const QString& clipboard) {
    const int type = currentType();
    if (type == 0)
        return;
    cdsExtData.edit();
    if (type == 1) {
        // Text that is no number, or reads as 0, leaves the stored figure as it was.
        double number = 0;
        if (ravel::NumberParser().readDouble(clipboard, &number) == ravel::NumberParser::Status::Number &&
            number != 0)
            cdsExtData.fieldByName(FDig)->setValue(Value(number));
    } else if (type == 2) {
        cdsExtData.fieldByName(FStr)->setValue(Value(clipboard));
    }
    cdsExtData.post();
}
