#pragma once

#include "platform/data/Value.h"

#include <QString>

/// The data of one node of the explorer's tree: its kind and the business it belongs to.
class TEObj {
public:
    /// Kinds 2, 3, 4, 5, 8 and 9 take their fixed caption; a business node (1) gets its caption from its
    /// creator.
    TEObj(quint8 kind, ravel::Value id);

    quint8 Kind = 0;
    ravel::Value ID;
    QString Text;
};

/// The caption of a kind node.
QString KindNodeText(quint8 kind);
