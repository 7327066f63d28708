#pragma once

#include "platform/data/Value.h"

/// The bank account a document prints for its organisation, as the bank selector hands it back.
struct DocOrgBankChoice {
    ravel::Value Bank;
    ravel::Value BIK;
    ravel::Value Acc;
    ravel::Value CorAcc;
};
