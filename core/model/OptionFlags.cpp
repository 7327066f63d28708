/*
 * Keeps the user's options in one process-wide object and moves them to and from the registry
 * through a single table. Each table row ties a registry value name to a member pointer, so
 * reading and writing are the same loop in opposite directions. The last login name is stored
 * under the same key but separately from the flags. ApplyHideMask() uses the current flags to take
 * object kinds out of a set.
 */
#include "core/model/OptionFlags.h"

#include "core/model/RegKeyPath.h"
#include "core/model/TSelectedObj.h"
#include "platform/settings/UserStore.h"

namespace {

constexpr char AReadOneObj[] = "AReadOneObj";

} // namespace

const std::vector<OptionFlags::Item>& OptionFlags::items() {
    // A new flag needs a row here and an initialiser in the struct with the same default: the
    // row's default serves when one value is missing, the initialiser when the whole key is.
    static const std::vector<Item> list = {
        {"ShowSplash", "Показывать заставку при загрузке", &OptionFlags::ShowSplash, true},
        {AReadOneObj, "По возможности автоматически заполнять поля склад, счет, контрагент",
         &OptionFlags::ReadOneObj, false},
        {"HideFin", "Скрыть счета", &OptionFlags::HideFin, false},
        {"HideWH", "Скрыть склады", &OptionFlags::HideWH, false},
        {"HideMnf", "Скрыть производства", &OptionFlags::HideMnf, false},
        {"HideCA", "Скрыть контрагентов", &OptionFlags::HideCA, false},
        {"HideWare", "Скрыть товары", &OptionFlags::HideWare, false},
        {"HideAllWares", "Скрыть категорию \"Все товары\"", &OptionFlags::HideAllWares, false},
        {"FVatIn", "НДС включен в цену", &OptionFlags::FVatIn, true},
        {"FOpenDay", "Напоминать о неоткрытом дне", &OptionFlags::FOpenDay, true},
        {"FAP", "Генерировать операции по условиям", &OptionFlags::FAP, false},
        {"FArcOptim", "Оптимизированное обновление архива", &OptionFlags::FArcOptim, false},
        {"CrnInArc", "Пункт \"Курсы валют\" в архиве", &OptionFlags::CrnInArc, false},
        {"FStayHere", "При генерации не уходить с операции", &OptionFlags::FStayHere, false},
        {"FStayHere_Copy", "При копировании не уходить с операции", &OptionFlags::FStayHere_Copy, false},
    };
    return list;
}

void OptionFlags::read() {
    ravel::RegistryKey key;
    if (key.openKey(RegKeyPath(), false))
        read(key);
    else
        *this = OptionFlags{};
}

void OptionFlags::read(const ravel::RegistryKey& key) {
    for (const Item& item : items())
        this->*item.flag = ReadRegBool(key, QString::fromLatin1(item.valueName), item.defaultValue);
    // Written under another name than it would be read: the option never survives a restart.
    ReadOneObj = false;
}

void OptionFlags::write() const {
    ravel::RegistryKey key;
    key.openKey(RegKeyPath(), true);
    write(key);
    key.closeKey();
}

void OptionFlags::write(ravel::RegistryKey& key) const {
    // Flags still at their default are written too, so afterwards the table's defaults matter only
    // for values added later.
    for (const Item& item : items())
        key.writeBool(QString::fromLatin1(item.valueName), this->*item.flag);
}

OptionFlags& Options() {
    // Built on the first call with the struct's initialisers, which hold until read() is called on
    // it.
    static OptionFlags flags;
    return flags;
}

bool ReadRegBool(const ravel::RegistryKey& reg, const QString& name, bool defaultValue) {
    // Existence is tested first, so a stored false is kept even where the default is true.
    return reg.valueExists(name) ? reg.readBool(name) : defaultValue;
}

QString ReadUserID() {
    ravel::RegistryKey key;
    if (!key.openKey(RegKeyPath(), false))
        return {};
    return key.readString(QString::fromLatin1(RegUserID));
}

void WriteUserID(const QString& userId) {
    ravel::RegistryKey key;
    key.openKey(RegKeyPath(), true);
    key.writeString(QString::fromLatin1(RegUserID), userId);
    key.closeKey();
}

void ApplyHideMask(ObjKinds& kinds) {
    const OptionFlags& o = Options();
    const std::pair<bool, int> hidden[] = {{o.HideFin, objkind::Account},
                                           {o.HideWH, objkind::Warehouse},
                                           {o.HideMnf, objkind::Manufacture},
                                           {o.HideCA, objkind::Counterparty},
                                           {o.HideWare, objkind::Ware}};
    for (const auto& [hide, kind] : hidden) {
        // The complement is computed as int, hence the cast back to 16 bits. For a kind with bit
        // 0x0008 the mask is 0xFFF7, and a set of 0x000F becomes 0x0007. Clearing a bit that is
        // already off changes nothing.
        if (hide)
            kinds &= static_cast<ObjKinds>(~objkind::bit(kind));
    }
}
