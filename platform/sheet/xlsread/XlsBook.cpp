/*
 * Turns .xls books into sheet names or rows of Value through freexl. Both public calls open the
 * book anew into a local XlsHandle, so no state passes between them. openXls refuses an unreadable
 * or locked book before a cell is asked for; read() then selects the sheet, converts each cell
 * through xlsValue and trims the result.
 */
#include "XlsBook.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <freexl.h>

namespace ravel {

namespace {

// Closes the book on every way out, a thrown refusal included. A copy would close the same handle
// twice, so it is passed by reference.
struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle() {
        if (h)
            freexl_close(h);
    }
};

void openXls(const QString& path, XlsHandle& x) {
    const int rc = freexl_open(QFile::encodeName(path).constData(), &x.h);
    if (rc != FREEXL_OK) {
        x.h = nullptr; // freexl leaves a half-built handle that it has already released
        throw XlsRefusal{
            QStringLiteral("Книга \"%1\" повреждена или не читается (код %2)").arg(path).arg(rc)};
    }
    // A locked book opens without an error, so it needs its own check. The handle is live by now;
    // the caller's XlsHandle closes it when this throws.
    unsigned int password = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        throw XlsRefusal{QStringLiteral("Книга \"%1\" защищена паролем").arg(path)};
}

// Gives Null, double, text or DateTime, matching the kinds xlswire::anyColumns admits, so whole
// numbers are widened to double. Empty texts and dates that do not parse become Null, which read()
// can then trim.
Value xlsValue(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return Value(static_cast<double>(v.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return Value(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString s = QString::fromUtf8(v.value.text_value);
        return s.isEmpty() ? Value() : Value(s);
    }
    case FREEXL_CELL_DATE: {
        const QDate d =
            QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? Value(DateTime::fromQDate(d)) : Value();
    }
    case FREEXL_CELL_DATETIME: {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? Value(DateTime::fromQDateTime(dt)) : Value();
    }
    case FREEXL_CELL_TIME: {
        const QTime t =
            QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
        // A time alone lies on the spreadsheet's day zero.
        return t.isValid() ? Value(DateTime::fromDate(1899, 12, 30, t.hour(), t.minute(), t.second()))
                           : Value();
    }
    default:
        return Value();
    }
}

} // namespace

QStringList XlsBook::sheetNames(const QString& path) {
    XlsHandle x;
    openXls(path, x);
    unsigned int count = 0;
    freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList out;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(i), &name) == FREEXL_OK)
            out.append(QString::fromUtf8(name));
    }
    return out;
}

QVector<Row> XlsBook::read(const QString& path, int sheet, int* width) {
    XlsHandle x;
    openXls(path, x);
    // The sign is checked before the cast, which would turn -1 into 65535. Sheets count from 0
    // here and from 1 in the message.
    if (sheet < 0 || freexl_select_active_worksheet(x.h, static_cast<unsigned short>(sheet)) != FREEXL_OK)
        throw XlsRefusal{QStringLiteral("В книге \"%1\" нет листа номер %2").arg(path).arg(sheet + 1)};
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(x.h, &rowCount, &colCount) != FREEXL_OK)
        throw XlsRefusal{QStringLiteral("Книга \"%1\" повреждена").arg(path)};
    QVector<Row> rows;
    rows.reserve(static_cast<qsizetype>(rowCount));
    *width = 0;
    for (unsigned int r = 0; r < rowCount; ++r) {
        Row row(colCount);
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                throw XlsRefusal{QStringLiteral("Книга \"%1\" повреждена").arg(path)};
            row[c] = xlsValue(v);
            if (!row[c].isNull())
                *width = std::max(*width, c + 1);
        }
        rows.append(row);
    }
    // Trailing empty rows and columns of the stored dimensions are not part of the data.
    while (!rows.isEmpty() &&
           std::all_of(rows.last().begin(), rows.last().end(), [](const Value& v) { return v.isNull(); }))
        rows.removeLast();
    // Stored dimensions of 5 rows by 10 columns with the last values in row 3 and column 4 end as
    // 3 rows of 4 cells. Without a value there are no rows and the width is 0. Empty rows in
    // between stay, so index + 1 is still the sheet's row.
    for (Row& row : rows)
        row.resize(*width);
    return rows;
}

} // namespace ravel
