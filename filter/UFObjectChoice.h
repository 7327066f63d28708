#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <functional>

class QWidget;

/// The opener's choice of an object for a condition value, handed on unchanged to the filter windows:
/// (owner, id, name, flag2, selected, object type, business); a Null business means all of them.
using TSelectObjectEvent =
    std::function<void(QWidget* owner, int& id, QString& name, bool& flag2, bool& selected,
                       const ravel::Value& objType, const ravel::Value& bsn)>;
