#pragma once

#include "platform/data/Value.h"
#include "platform/sheet/CellRef.h"

#include <QLocale>
#include <QString>

namespace ravel {

class ClientDataSet;
class Field;
class XlsxTemplate;

/// What row-height fitting measures with: the screen's resolution.
struct MeasureCanvas {
    int pixelsPerInch = 96;
    static MeasureCanvas fromScreen(); // the primary screen's, 96 without one
};

/// The part of a worksheet the template routines work on; an invalid area means the whole sheet.
struct TemplateRange {
    XlsxTemplate& sheet;
    CellRange area;
};

/// The cell value of a field of the current record (texts with a leading apostrophe stay texts).
/// A Currency field's size is its number of decimal places.
Value FieldToExcelValue(const Field& field);

/// Puts value into the cell of the range whose whole text is marker; false when there is none. With a
/// canvas the row is raised to fit the value's wrapped text; fit adds room for texts over 10 characters.
bool ReplaceMarker(const TemplateRange& range, const QString& marker, const Value& value, bool fit = false,
                   const MeasureCanvas* canvas = nullptr);

/// Fills "^" + field name and its numbered repeats "^name2", "^name3"... for every field of the record.
void FillMarkersFromRecord(const ClientDataSet& ds, const TemplateRange& range,
                           const MeasureCanvas* canvas = nullptr, bool fit = false);

/// Repeats the row holding lineMarker once per record of ds and fills each copy; with no records the
/// row's markers are emptied.
void FillTemplateLines(ClientDataSet& ds, const TemplateRange& range, const QString& lineMarker, bool fit);

/// The date in a date format ("dd mmmm yyyy г."), month names in the genitive; "" for a Null date or a
/// date on or before 30.12.1899.
QString FormatDateRu(const QString& format, const Value& date, const QLocale& locale = QLocale());

/// How a value reads as text in a cell (dates "dd.mm.yyyy", numbers with the locale-free shortest form).
QString ExcelValueText(const Value& v);

} // namespace ravel
