#pragma once

#include <QtGlobal>

namespace ravel {
class IniFile;
}

/// Where "Отоварить" puts the ware it makes from an operation: the warehouse that receives it, the ware
/// category and the measure of the new ware. Section "OneWare" of the installation's ini file, which the
/// ware frame reads for its model; the defaults are the ids of the catalogs the installation started with.
struct OneWareSettings {
    qint64 Warehouse = 151;
    qint64 WareCategory = 3756;
    qint64 Measure = 99;

    /// A missing key keeps the default.
    void read(const ravel::IniFile& ini);
    void write(ravel::IniFile& ini) const;
};
