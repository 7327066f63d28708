#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel {

/// A refusal of the .xls reading, with its message for the user.
struct XlsRefusal {
    QString message;
};

/// The .xls side of the sheet reader, run only inside the reading process. Throws XlsRefusal.
class XlsBook {
public:
    static QStringList sheetNames(const QString& path);
    /// Rows from the sheet's row 1, trailing empty rows and columns left out; *width is the row width.
    static QVector<Row> read(const QString& path, int sheet, int* width);
};

} // namespace ravel
