#pragma once

#include "platform/data/Value.h"

#include <QString>

/// An object of the system handed between windows as a list item: its id (Null until set) and its name.
/// Lists of these do not own them: whoever fills a list frees its items.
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
