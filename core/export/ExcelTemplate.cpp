#include "core/export/ExcelTemplate.h"

#include "core/model/NoVatTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/NumberParser.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/XlsxTemplate.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>
#include <vector>

namespace ravel {

namespace {

const double kLineHeight = 12.75; // points of one line of the templates' default font

CellRange wholeSheet(const CellRange& area) {
    return area.isValid() ? area : CellRange{1, 1, 1048576, 16384};
}

// The spreadsheet turns a plain numeric text into a number unless an apostrophe keeps it a text.
void writeCell(XlsxTemplate& sheet, int row, int col, const Value& v) {
    if (v.kind() == Value::Kind::Boolean) {
        sheet.setText(row, col, v.asBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
        return;
    }
    if (v.kind() != Value::Kind::String) {
        sheet.setValue(row, col, v);
        return;
    }
    const QString& s = v.asString();
    if (s.startsWith(QLatin1Char('\''))) {
        sheet.setText(row, col, s.mid(1));
        return;
    }
    // Only a plain number ("-12,5") becomes a number cell; codes with blanks or groups stay texts.
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    double d = 0;
    if (number.match(s).hasMatch() && NumberParser().readDouble(s, &d) == NumberParser::Status::Number) {
        sheet.setNumber(row, col, d);
        return;
    }
    sheet.setText(row, col, s);
}

// What fitting a cell's text needs of its cell: the font and the width the text has there.
struct CellMeasure {
    QFontMetrics metrics; // at the canvas's resolution: a quick look at one short line
    double pixelWidth = 0;
    SheetContent::Look look; // what the sheet printer wraps with
    double width = 0;        // points inside the cell's padding
    // Advances of Latin and Cyrillic letters, asked of the font once: their sum bounds a short line's width
    // without shaping it, since kerning only draws letters closer.
    mutable std::vector<int> advances = std::vector<int>(0x500, -1);

    // At most the shaped width of a single line, or -1 where a letter lies beyond the kept ones.
    int advanceSum(const QString& text) const {
        int sum = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u >= advances.size())
                return -1;
            int& a = advances[u];
            if (a < 0)
                a = metrics.horizontalAdvance(ch);
            sum += a;
        }
        return sum;
    }
};

CellMeasure measureCell(XlsxTemplate& sheet, int row, int col, const MeasureCanvas& canvas) {
    const XlsxTemplate::Font f = sheet.cellFont(row, col);
    QFont font(f.name);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * canvas.pixelsPerInch / 72.0))));
    font.setBold(f.bold);
    double points = 0;
    if (const auto area = sheet.mergedArea(row, col)) {
        for (int c = area->firstCol; c <= area->lastCol; ++c)
            points += sheet.columnWidthPoints(c);
    } else {
        points = sheet.columnWidthPoints(col);
    }
    SheetContent::Look look;
    look.fontName = f.name;
    look.fontSize = f.size;
    look.bold = f.bold;
    look.italic = f.italic;
    return {QFontMetrics(font), points * canvas.pixelsPerInch / 72.0, look,
            points - 2 * SheetContent::CellPadding};
}

void fitMeasured(XlsxTemplate& sheet, int row, const CellMeasure& m, const Value& v, bool fit) {
    QString text = ExcelValueText(v).trimmed();
    if (fit && text.size() > 10)
        text += QStringLiteral(" .");
    // Most cells hold one short line: well inside the cell, they need no layout to know the row stays.
    if (!text.contains(QLatin1Char('\n'))) {
        const int bound = m.advanceSum(text);
        if (bound >= 0 && bound * 1.1 <= m.pixelWidth)
            return;
        if (bound < 0 && m.metrics.horizontalAdvance(text) * 1.1 <= m.pixelWidth)
            return;
    }
    // The row is grown by the sheet printer's own count of lines, so that what it prints fits the row.
    const SheetLayout::WrappedText wrapped = SheetLayout::wrappedText(m.look, text, m.width);
    if (wrapped.lines > 1)
        sheet.raiseRowHeight(row, std::max(wrapped.lines * kLineHeight, std::ceil(wrapped.height)));
}

void fitRow(XlsxTemplate& sheet, int row, int col, const Value& v, bool fit, const MeasureCanvas& canvas) {
    fitMeasured(sheet, row, measureCell(sheet, row, col, canvas), v, fit);
}

} // namespace

MeasureCanvas MeasureCanvas::fromScreen() {
    MeasureCanvas c;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen())
            c.pixelsPerInch = static_cast<int>(std::lround(s->logicalDotsPerInch()));
    return c;
}

Value FieldToExcelValue(const Field& field) {
    const Value v = field.value();
    const QString name = field.fieldName();
    switch (field.dataType()) {
    case FieldType::Currency:
        if (field.size() > 0) {
            const bool isVat = name.compare(QLatin1String("VAT"), Qt::CaseInsensitive) == 0;
            const bool isVatVal = name.compare(QLatin1String("VATVAL"), Qt::CaseInsensitive) == 0;
            if ((isVat || isVatVal) && !v.isNull() && v.toCurrency().units == 0)
                return Value(NoVatTexts::Cell);
            if (isVat && !v.isNull() && v.toCurrency().units > 0 && !field.displayFormat().isEmpty())
                return Value(QStringLiteral("'  ") + field.displayText());
            return v.isNull() ? Value() : Value(v.toCurrency());
        } else {
            QString text = field.asString();
            if (name.compare(QLatin1String("BIK"), Qt::CaseInsensitive) == 0 && text.size() < 9)
                text = text.rightJustified(9, QLatin1Char('0'));
            return Value(QLatin1Char('\'') + text);
        }
    case FieldType::String:
        return Value(QLatin1Char('\'') + field.asString());
    case FieldType::DateTime:
        return v.isNull() ? Value(QString()) : v;
    default:
        return v;
    }
}

QString ExcelValueText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::DateTime: {
        const QDateTime dt = v.asDateTime().toQDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case Value::Kind::Boolean:
        return v.asBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case Value::Kind::String:
        return v.asString().startsWith(QLatin1Char('\'')) ? v.asString().mid(1) : v.asString();
    default:
        return v.toString();
    }
}

bool ReplaceMarker(const TemplateRange& range, const QString& marker, const Value& value, bool fit,
                   const MeasureCanvas* canvas) {
    const auto cell = range.sheet.findCell(marker, wholeSheet(range.area));
    if (!cell)
        return false;
    writeCell(range.sheet, cell->first, cell->second, value);
    if (canvas)
        fitRow(range.sheet, cell->first, cell->second, value, fit, *canvas);
    return true;
}

void FillMarkersFromRecord(const ClientDataSet& ds, const TemplateRange& range, const MeasureCanvas* canvas,
                           bool fit) {
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field& field = *ds.field(i);
        const Value v = FieldToExcelValue(field);
        const QString marker = QLatin1Char('^') + field.fieldName();
        if (!ReplaceMarker(range, marker, v, fit, canvas))
            continue;
        for (int n = 2; ReplaceMarker(range, marker + QString::number(n), v, fit, canvas); ++n) {
        }
    }
}

void FillTemplateLines(ClientDataSet& ds, const TemplateRange& range, const QString& lineMarker, bool fit) {
    const MeasureCanvas canvas = MeasureCanvas::fromScreen();
    XlsxTemplate& sheet = range.sheet;
    const auto found = sheet.findCell(lineMarker, wholeSheet(range.area));
    if (!found)
        return;
    const int col = found->second;
    int width = 1;
    const int lastCol = std::max(sheet.lastColumn(), col);
    for (int c = col + 1; c <= lastCol + 1; ++c) {
        if (!sheet.mergedArea(found->first, c) && sheet.cellText(found->first, c).isEmpty())
            break;
        ++width;
    }
    int row = found->first;
    if (ds.isEmpty()) {
        FillMarkersFromRecord(ds, {sheet, {row, col, row, col + width - 1}}, &canvas, false);
        return;
    }
    // Every copy of the line row holds the template's markers: which field goes to which cell is found once,
    // as FillMarkersFromRecord would find it, instead of searching each copy for every field.
    QVector<QPair<int, QString>> free; // the block's marker cells not yet taken
    for (int c = col; c < col + width; ++c)
        if (const QString text = sheet.cellText(row, c); text.startsWith(QLatin1Char('^')))
            free.append({c, text});
    QVector<QPair<int, int>> targets; // (column, field)
    const auto take = [&](const QString& marker, int fieldIndex) {
        for (qsizetype i = 0; i < free.size(); ++i)
            if (free[i].second.compare(marker, Qt::CaseInsensitive) == 0) {
                targets.append({free[i].first, fieldIndex});
                free.remove(i);
                return true;
            }
        return false;
    };
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const QString marker = QLatin1Char('^') + ds.field(i)->fieldName();
        if (!take(marker, i))
            continue;
        for (int n = 2; take(marker + QString::number(n), i); ++n) {
        }
    }
    // Every line is a copy of the template's row, with its fonts, widths and merges: measured once.
    std::vector<CellMeasure> measures;
    measures.reserve(static_cast<size_t>(targets.size()));
    for (const QPair<int, int>& target : std::as_const(targets))
        measures.push_back(measureCell(sheet, row, target.first, canvas));
    const int count = ds.recordCount();
    int n = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        ++n;
        if (n < count)
            sheet.insertRowCopy(row);
        sheet.setRowHeight(row, kLineHeight);
        for (qsizetype t = 0; t < targets.size(); ++t) {
            const auto& [c, fieldIndex] = targets[t];
            const Value v = FieldToExcelValue(*ds.field(fieldIndex));
            writeCell(sheet, row, c, v);
            fitMeasured(sheet, row, measures[static_cast<size_t>(t)], v, fit);
        }
        ++row;
    }
}

QString FormatDateRu(const QString& format, const Value& date, const QLocale& locale) {
    if (date.isNull())
        return {};
    const DateTime dt = date.toDateTime();
    if (dt.toOle() <= 0)
        return {};
    const QDateTime q = dt.toQDateTime();
    const QDate d = q.date();
    const QTime t = q.time();
    // The date-time format dialect of the documents: d, m, y, h, n (minutes), s, quoted literals.
    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(ch, i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lc = ch.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == lc)
            ++run;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (lc == QLatin1Char('d')) {
            out += run == 1   ? QString::number(d.day())
                   : run == 2 ? two(d.day())
                   : run == 3 ? locale.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                              : locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m') && lastWasHour && run <= 2) {
            out += run == 1 ? QString::number(t.minute()) : two(t.minute());
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            out += run == 1   ? QString::number(d.month())
                   : run == 2 ? two(d.month())
                   : run == 3 ? locale.standaloneMonthName(d.month(), QLocale::ShortFormat)
                              : locale.standaloneMonthName(d.month(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('y')) {
            out += run <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (lc == QLatin1Char('h')) {
            out += run == 1 ? QString::number(t.hour()) : two(t.hour());
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : two(t.minute());
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : two(t.second());
        } else {
            out += format.mid(i, run);
            if (!ch.isSpace() && ch != QLatin1Char(':'))
                lastWasHour = false;
        }
        i += run;
    }
    // Month names come in the nominative; the documents want the genitive, in the case the name came in
    // ("марта" as every month is written in a date).
    struct Rule {
        int months[5];
        const char* from;
        const char* to;
    };
    static const Rule rules[] = {
        {{1, 9, 10, 11, 12}, "рь", "ря"},   {{2, 4, 7, 0, 0}, "ль", "ля"},
        {{3, 0, 0, 0, 0}, "март", "марта"}, {{5, 0, 0, 0, 0}, "май", "мая"},
        {{6, 0, 0, 0, 0}, "июнь", "июня"},  {{8, 0, 0, 0, 0}, "август", "августа"},
    };
    for (const Rule& r : rules) {
        if (std::find(std::begin(r.months), std::end(r.months), d.month()) == std::end(r.months))
            continue;
        const QString from = QString::fromUtf8(r.from);
        for (qsizetype at = out.indexOf(from, 0, Qt::CaseInsensitive); at >= 0;
             at = out.indexOf(from, at + 1, Qt::CaseInsensitive)) {
            QString to = QString::fromUtf8(r.to);
            if (out[at].isUpper())
                to[0] = to[0].toUpper();
            out.replace(at, from.size(), to);
            at += to.size() - 1;
        }
    }
    return out;
}

} // namespace ravel
