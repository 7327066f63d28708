#pragma once

#include "core/model/DocOrgBankChoice.h"

class DataModule;
namespace ravel {
class ClientDataSet;
class Value;
} // namespace ravel

/// Appends one line per line of the operation: its ware, quantity and measure without the bracketed code.
/// With sums the line also takes the operation's "SummSys", or price times quantity when that is empty.
void AppendOperationLines(ravel::ClientDataSet& operLines, ravel::ClientDataSet& lines, bool withSums);

/// The organisation's default bank through "Doc_OrgBankGetDef"; false when it has none.
bool DefaultDocOrgBank(DataModule& session, const ravel::Value& org, DocOrgBankChoice& bank);
