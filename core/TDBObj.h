#pragma once

#include "platform/data/Value.h"

#include <QString>

/// An object of the system handed between windows: its id and its name.
class TDBObj {
public:
    TDBObj() = default;
    TDBObj(ravel::Value id, QString name) : id(std::move(id)), name(std::move(name)) {}
    virtual ~TDBObj() = default;

    ravel::Value id;
    QString name;
};

/// A business open to the user.
class TBsnObj : public TDBObj {
public:
    using TDBObj::TDBObj;
};
