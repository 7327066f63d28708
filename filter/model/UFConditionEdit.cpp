#include "filter/model/UFConditionEdit.h"

#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"

void SetConditionCode(TFilterData& condition, int code, ravel::ServerConnection* connection) {
    condition.CondCode = static_cast<quint8>(code < 0 || code > condcode::NotInList ? 0 : code);
    if (FirstValueLabel(condition.CondCode).isEmpty()) {
        condition.Par1.clear();
        condition.Par2.clear();
        condition.Names.clear();
    }
    RefreshConditionCaption(condition, true, connection);
}
