#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/IndexDef.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace ravel {

/// Our own binary format of a dataset (".aex", ".ads", ".adr" files): a magic, a version, the payload
/// length, the payload and a CRC-32. Reading refuses a wrong magic, a newer version, a short file and a
/// checksum mismatch with DataSetError, before it looks at the payload.
class DataSetFile {
public:
    static constexpr quint32 kVersion = 1;

    struct Content {
        QVector<FieldDef> fields;
        RowTable rows;          // change-log order; a deleted row holds its original values
        QVector<quint32> order; // the rows not deleted, in arrival order
        QVector<quint8> status; // UpdateStatus per row
        QVector<Row> originals; // per row; the values as read for a modified row, else empty
        QVector<IndexDef> indexes;
        QString indexName;
    };

    static QByteArray write(const Content& c);
    static Content read(const QByteArray& bytes);
};

} // namespace ravel
