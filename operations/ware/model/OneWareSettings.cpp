/*
 * Reads and writes the three ids through one section and one set of keys, so what write stores is
 * what read finds.
 */
#include "operations/ware/model/OneWareSettings.h"

#include "platform/settings/IniFile.h"

namespace {

const QString Section = QStringLiteral("OneWare");
const QString KeyWarehouse = QStringLiteral("Warehouse");
const QString KeyCategory = QStringLiteral("WareCategory");
const QString KeyMeasure = QStringLiteral("Measure");

} // namespace

void OneWareSettings::read(const ravel::IniFile& ini) {
    // The fallbacks come from a fresh object, so a missing key resets its field to the default
    // instead of keeping this object's earlier value.
    const OneWareSettings d;
    Warehouse = ini.readInteger(Section, KeyWarehouse, d.Warehouse);
    WareCategory = ini.readInteger(Section, KeyCategory, d.WareCategory);
    Measure = ini.readInteger(Section, KeyMeasure, d.Measure);
}

void OneWareSettings::write(ravel::IniFile& ini) const {
    ini.writeInteger(Section, KeyWarehouse, Warehouse);
    ini.writeInteger(Section, KeyCategory, WareCategory);
    ini.writeInteger(Section, KeyMeasure, Measure);
}
