#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <map>

namespace ravel::server {

/// The fields of a record that a method takes packed, by name. Unset Variants read as Unassigned.
using PackedValues = std::map<QString, Value>;

/// Readers of the packed records of the archive restore ("Arc_OP_OperAdd", "Arc_OP_OperWareAdd") and the
/// document headers ("Doc_WBillEdit", "Doc_InvoiceEdit", "Doc_AFEdit"). Each takes the method's argument
/// (the record's bytes and a trailing zero) and throws ServerFault when it is not such a record.
PackedValues unpackArcOper(const Value& packed);
PackedValues unpackArcOperWare(const Value& packed);
PackedValues unpackWBill(const Value& packed);
PackedValues unpackInv(const Value& packed);
PackedValues unpackAF(const Value& packed);

} // namespace ravel::server
