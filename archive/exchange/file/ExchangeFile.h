#pragma once

#include "platform/data/DataPacket.h"

#include <QByteArray>
#include <QString>

namespace ravel {
class ClientDataSet;
}

/// Reading the files that come from outside: operation export files (".ads") and archive files (".aex").
/// Each is a dataset file of our own format; before anything is sent the reader checks the file's
/// integrity, the type of every field it uses, the length of every text and the shape of its rows, and
/// refuses a file that does not fit with a ravel::Error naming the file and the fault.
class ExchangeFile {
public:
    /// At most this many rows in one file.
    static constexpr int MaxRows = 2'000'000;

    static void loadOperExport(ravel::ClientDataSet& ds, const QString& path);
    static void loadArchive(ravel::ClientDataSet& ds, const QString& path);
    /// The same over bytes; name is the file's name in the messages.
    static void readOperExport(ravel::ClientDataSet& ds, const QByteArray& bytes, const QString& name);
    static void readArchive(ravel::ClientDataSet& ds, const QByteArray& bytes, const QString& name);

    /// The key of an export file's operations: "id_Oper" for this system's own export (it carries the
    /// counterparty's name), else the sender's own numbers "id_LC_Oper".
    static QString keyField(const ravel::ClientDataSet& ds);
};
