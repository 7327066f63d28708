#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class DataProvider;
}

/// The businesses offered to choose from, over "dsBsnByFunc": those where a user holds a function.
class BsnChoiceModel {
public:
    /// connection may be null where no session is (the list then stays closed).
    explicit BsnChoiceModel(ravel::DataProvider* connection);

    /// Reads the businesses of user holding uid (Null: all of his).
    void open(const ravel::Value& user, const ravel::Value& uid);
    ravel::ClientDataSet& rows() { return m_rows; }
    bool hasRows() const;
    /// The current business, Null and empty on an empty or closed list.
    ravel::Value currentId() const;
    QString currentName() const;
    /// Positions the list on the business; false when it is not offered.
    bool locate(const ravel::Value& bsn);

private:
    ravel::ClientDataSet m_rows;
};
