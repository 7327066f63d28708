/*
 * The row arithmetic shared by the movement trees: which rows the filters hide, what reserve
 * remains, and how rows are linked into a tree. The datasets' filter and calculation callbacks
 * call it with the current record. Figures that are Null count as zero throughout, while a Null id
 * means that the key is absent.
 */
#include "costing/movement/model/MovRules.h"

#include "costing/movement/model/MovTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;

namespace {

Value movFieldValue(const ClientDataSet& ds, const QString& name) {
    const Field* f = ds.findField(name);
    // A field the dataset lacks reads as Null, so the filters take it as zero.
    return f ? f->value() : Value();
}

} // namespace

MovNodeKeys MovNodeKeys::of(const Value& ware, const Value& category) {
    MovNodeKeys k;
    if (!ware.isNull())
        k.ware = ware.toInt();
    if (!category.isNull() && category.toInt() != -1)
        k.category = category.toInt();
    return k;
}

bool MovNodeKeys::matches(const Value& ware, const Value& category) const {
    // One equal key is enough: keys of ware 5 and category 2 match a row of ware 7 in category 2
    // as well. The test against None keeps an unset key from matching a row whose id happens to be
    // -13.
    return (ware.isNull() ? false : ware.toInt() == this->ware && this->ware != None) ||
           (category.isNull() ? false : category.toInt() == this->category && this->category != None);
}

bool MovRules::isZero(const Value& v, Zero zero) {
    const double d = v.isNull() ? 0.0 : v.toDouble();
    // 0.004 is zero for BelowHalfCent but not for Exact; 0.005 is zero for neither.
    return zero == Zero::Exact ? d == 0.0 : std::fabs(d) < 0.005;
}

bool MovRules::hidden(const ClientDataSet& ds, const MovFilters& filters, Zero zero) {
    const auto allZero = [&](std::initializer_list<const QString*> names) {
        for (const QString* n : names)
            if (!isZero(movFieldValue(ds, *n), zero))
                return false;
        return true;
    };
    using namespace movfield;
    // Each ticked box can hide a row by itself. With move and rest both ticked, a row with no
    // movement and a rest of 5 is hidden.
    return (filters.move && allZero({&TotalAmountIn, &TotalSumIn, &TotalAmountOut, &TotalSumOut})) ||
           (filters.rest && allZero({&TotalAmount, &TotalSum})) ||
           (filters.reserve && allZero({&TotalAmountRez, &TotalSumRez}));
}

Value MovRules::deltaRez(const Value& reserved, const Value& issued) {
    const double r = reserved.isNull() ? 0.0 : reserved.toDouble();
    const double i = issued.isNull() ? 0.0 : issued.toDouble();
    // 10 and 4 give 6, 4 and 4 give 0, 4 and 10 give Null, so zero stays distinct from
    // over-issued.
    return r >= i ? Value(r - i) : Value();
}

bool MovRules::warns(const Value& amountDelta) {
    return !amountDelta.isNull() && amountDelta.toDouble() < -50;
}

void MovRules::addNodeKeys(ClientDataSet& ds) {
    if (!ds.findField(movfield::NodeKey))
        ds.addField(movfield::NodeKey, FieldType::String, 24, FieldKind::Calculated);
    if (!ds.findField(movfield::NodeParent))
        ds.addField(movfield::NodeParent, FieldType::String, 24, FieldKind::Calculated);
}

void MovRules::computeNodeKeys(ClientDataSet& ds, const MovTreeFields& fields) {
    Field* key = ds.findField(movfield::NodeKey);
    Field* parent = ds.findField(movfield::NodeParent);
    if (!key || !parent)
        return;
    const Value ware = movFieldValue(ds, fields.ware);
    const Value category = movFieldValue(ds, fields.category);
    const Value base = movFieldValue(ds, fields.parent);
    const QString c = QStringLiteral("c");
    if (!ware.isNull()) {
        key->setValue(Value(QStringLiteral("g") + QString::number(ware.toInt())));
        // A ware hangs under the category the row names as its parent, else under its own category.
        const Value under = !base.isNull() ? base : category;
        // Ware 7 with parent 3 and category 5 gets key g7 under c3; without the parent it goes
        // under c5.
        parent->setValue(under.isNull() ? Value() : Value(c + QString::number(under.toInt())));
    } else {
        key->setValue(category.isNull() ? Value() : Value(c + QString::number(category.toInt())));
        // Category 5 with parent 3 gets key c5 under c3; without a parent the field stays Null.
        parent->setValue(base.isNull() ? Value() : Value(c + QString::number(base.toInt())));
    }
}
