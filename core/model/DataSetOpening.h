#pragma once

#include "platform/data/Value.h"

#include <QList>
#include <QString>

namespace ravel {
class ClientDataSet;
}
struct TBlnDetailData;

/// A parameter of a provider's opening, named as the provider takes it ("@id_business").
struct OpenParam {
    QString name;
    ravel::Value value;
};
using OpenParams = QList<OpenParam>;

/// Closes the dataset, sets the parameters in their order and opens it again.
void reopenWith(ravel::ClientDataSet& ds, const OpenParams& params);
/// A balance category as the providers of its rows and of its operations take it: the category's flags
/// and its manufacturer.
OpenParams blnCategoryParams(const TBlnDetailData& r);
