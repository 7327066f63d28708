#pragma once

#include "common/Funcs.h"

#include <QtGlobal>

namespace ravel::server {

class Database;
class ServiceRegistry;

/// The dictionaries of a business and the internal messages: formal and functional distributions ("dsFormal",
/// "dsFunc", "OP_...DistribAdd/Edit/Del"), extra-data field definitions ("dsExtDataDict",
/// "OP_Oper_ExtDataNamesEdit") and messages ("dsMSG", "dsMSGPr", "dsMSGState", "MSG_Add", "MSG_Edit",
/// "MSG_SetWasRead", "MSG_SetClosed").
struct DictionaryFamily {
    static void registerIn(ServiceRegistry& reg);

    /// The fixed extra-data parameters of a business: 15 numbers, 15 texts, 15 dates, hidden, unnamed.
    static void createExtDataNames(Database& db, qint64 business);

    /// Messages are answered by the holders of the users function (administrators hold it too).
    static constexpr int ResponderFunc = func::Users;
    static constexpr int DictionaryFunc = func::WaresArchiving;
};

} // namespace ravel::server
