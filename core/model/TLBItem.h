#pragma once

#include <QString>

/// An entry of the paired list boxes of the administration forms; the list shows its index in the
/// collection and draws its name.
struct TLBItem {
    int ID = 0;
    QString Name;
};
