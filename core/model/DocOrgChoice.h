#pragma once

#include "platform/data/Value.h"

/// The organisation a document picks: id in (the preselection, Null for none) and out, the rest out as
/// the list holds them.
struct DocOrgChoice {
    ravel::Value id;
    ravel::Value OrgName;
    ravel::Value INN;
    ravel::Value KPP;
    ravel::Value Chif;
    ravel::Value Buh;
    ravel::Value OKPO;
    ravel::Value OKPD;
    ravel::Value Address;
};
