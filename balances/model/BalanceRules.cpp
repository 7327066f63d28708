/*
 * Decides from a balance row's article code and ids how the row looks, which commands it offers
 * and what record a detail window receives. The functions hold no state and work on their
 * arguments alone. For the details and the settling, an offer check says whether the command
 * applies and a record function fills its data. The category flags set there later pick the
 * window's caption and go into its placement key.
 */
#include "balances/model/BalanceRules.h"

#include "balances/model/BalanceTexts.h"
#include "platform/data/DisplayFormat.h"

#include <algorithm>
#include <cmath>

using namespace ravel;

namespace {

bool isSet(const Value& v) {
    return !v.isNull() && !v.isUnassigned();
}

// A group id the server marks negative stands for no real group.
bool realGroup(const Value& v) {
    return isSet(v) && v.toInt() >= 0;
}

} // namespace

// A counterparty row may carry its group's id too, so caGroup counts only while ca is unset; the
// other group ids count by themselves.
bool BalanceRules::isGroup(const BalanceRow& r) {
    return isSet(r.accGroup) || isSet(r.whGroup) || isSet(r.mnGroup) || (isSet(r.caGroup) && !isSet(r.ca));
}

BalanceLook BalanceRules::look(const BalanceRow& r, bool top, bool print) {
    if (!top)
        return BalanceLook::Plain;
    switch (r.ord) {
    case balcode::Separator:
        return print ? BalanceLook::Top : BalanceLook::Separator;
    case balcode::Total:
    case balcode::Result:
        return BalanceLook::Highlighted;
    case balcode::Check: {
        const double a = std::fabs(r.sum.toDouble());
        // The tolerance differs: 0.01 passes as zero on paper but is a fault on the screen, where
        // the amount must be below 0.005. The sign does not matter.
        return (print ? a <= 0.01 : a < 0.005) ? BalanceLook::CheckZero : BalanceLook::CheckFault;
    }
    default:
        return BalanceLook::Top;
    }
}

QString BalanceRules::amountText(const Value& v, const QString& format, int ord) {
    if (ord == balcode::Separator || !isSet(v))
        return QString();
    const double x = v.toDouble();
    // The check row shows a rounding remainder as nothing to check.
    if (ord == balcode::Check && std::fabs(x) < 0.005)
        return DisplayFormat::formatFloat(0, format).trimmed();
    // The sign is taken off before formatting and put back after trimming, so no padding can stand
    // between it and the digits.
    const QString text = DisplayFormat::formatFloat(std::fabs(x), format).trimmed();
    return x < 0 ? QStringLiteral("-") + text : text;
}

int BalanceRules::rootObject(const BalanceRow& r) {
    // An object's own id comes before its group's: a row with ca and caGroup gives 4, not 5.
    // BalanceBsnModel::showInRoot indexes its own array by this position, so both orders must
    // change together.
    const Value* ids[] = {&r.acc, &r.accGroup, &r.wh, &r.whGroup, &r.ca, &r.caGroup, &r.mn, &r.mnGroup};
    for (int i = 0; i < 8; ++i)
        if (isSet(*ids[i]))
            return i;
    return -1;
}

bool BalanceRules::firstLevelOffered(const BalanceRow& r, bool top) {
    static const int codes[] = {20, 30, 40, 45, 50, 60, 70, 91, 120, 140};
    if (std::find(std::begin(codes), std::end(codes), r.ord) == std::end(codes))
        return false;
    // The command must fit the row's place: with top false a row without a parent is refused, with
    // top true a row that has one.
    if (top != !isSet(r.parent))
        return false;
    // An own id needs only to be set, but a group id must also be 0 or more: a row whose only id
    // is accGroup -1 is refused.
    return isSet(r.acc) || isSet(r.mn) || isSet(r.wh) || isSet(r.ca) || realGroup(r.accGroup) ||
           realGroup(r.mnGroup) || realGroup(r.whGroup) || realGroup(r.caGroup);
}

bool BalanceRules::settlingOffered(const BalanceRow& r) {
    return isSet(r.ca);
}

TParamBlnc BalanceRules::settlingRecord(const Value& business, const BalanceRow& r) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    p.id_ContrAgent = r.ca;
    return p;
}

bool BalanceRules::categoryDetailOffered(int ord) {
    static const int codes[] = {60, 80, 90, 91, 95, 98, 115, 140, 150, 160, 163};
    return std::find(std::begin(codes), std::end(codes), ord) != std::end(codes);
}

bool BalanceRules::articleDetailOffered(const BalanceRow& r) {
    switch (r.ord) {
    case 60:
    case 95:
    case 98:
    case 115:
        return true;
    case 90:
    case 163:
        // A set group id withholds the detail even when negative, unlike in firstLevelOffered.
        return !isSet(r.caGroup);
    case 91:
    case 140:
        return !isSet(r.mnGroup);
    default:
        return false;
    }
}

TBlnDetailData BalanceRules::categoryRecord(const Value& business, const Value& dateTo, const BalanceRow& r) {
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = business;
    d.DateTo = dateTo;
    d.id_Manufact = r.mn;
    // Each code sets at most one flag, and categoryCaption turns it into the title: 91 sets
    // isRawZ, which gives RawCosts.
    switch (r.ord) {
    case 60:
    case 91:
        d.isRawZ = true;
        break;
    case 80:
    case 95:
    case 115:
        d.isCRN = true;
        break;
    case 90:
        d.isNotRawZ = true;
        break;
    case 98:
        d.isDown = true;
        break;
    case 140:
        d.isInFromManuf = true;
        break;
    case 150:
    case 160:
    case 163:
        d.isUp = true;
        break;
    default:
        break;
    }
    return d;
}

TBlnDetailData BalanceRules::articleRecord(const Value& business, const Value& dateTo, const Value& dateFrom,
                                           const BalanceRow& r) {
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = business;
    d.OrdNum = r.ord;
    d.DateTo = dateTo;
    d.DateFrom = dateFrom;
    d.id_Acc = r.acc;
    d.id_Manufact = r.mn;
    d.id_ContrAgent = r.ca;
    return d;
}

QString BalanceRules::articleTitle(const BalanceRow& r, bool hasChildren) {
    QString title;
    switch (r.ord) {
    case 90:
        title = baltext::OtherCosts;
        break;
    case 91:
        title = baltext::RawCosts;
        break;
    case 95:
    case 115:
        title = baltext::RateDifference;
        break;
    case 140:
        title = baltext::FromProduction;
        break;
    case 163:
        title = baltext::Profit;
        break;
    default:
        break;
    }
    if (!hasChildren)
        title += QStringLiteral(" - ") + r.name;
    return title;
}

QString BalanceRules::categoryCaption(const TBlnDetailData& d) {
    // The order of the tests decides when several flags are set: isRawZ with isUp gives RawCosts.
    if (d.isRawZ)
        return baltext::RawCosts;
    if (d.isNotRawZ)
        return baltext::OtherCosts;
    if (d.isCRN)
        return baltext::RateChanges;
    if (d.isUp)
        return baltext::Profit;
    if (d.isInFromManuf)
        return baltext::FromProduction;
    if (d.isDown)
        return baltext::Loss;
    return baltext::DetailCaption;
}

QString BalanceRules::flagsKey(const TBlnDetailData& d) {
    QString key;
    // The fixed order gives each flag its place in the key: isCRN alone yields
    // FalseFalseTrueFalseFalseFalse. Reordering the list would yield different keys for the same
    // record.
    for (bool f : {d.isRawZ, d.isNotRawZ, d.isCRN, d.isUp, d.isDown, d.isInFromManuf})
        key += f ? QStringLiteral("True") : QStringLiteral("False");
    return key;
}
