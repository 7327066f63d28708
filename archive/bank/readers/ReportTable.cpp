/*
 * Turns a spreadsheet report into rows of text and strips the lines and columns printed around its
 * data. read() loads the sheet and hands it to setSheetRows(), which replaces the row texts, their
 * sheet row numbers and the column flags; the drop methods then work on those. Texts and row
 * numbers are parallel lists, so a row must leave both together. A dropped column is only flagged
 * in m_kept, and its text stays in place.
 */
#include "archive/bank/readers/ReportTable.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

using namespace ravel;

namespace {

constexpr int BlockRows = 100;
constexpr int EmptyRowsToStop = 100;

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

} // namespace

QString ReportTable::cellText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::String:
        return v.toString();
    case Value::Kind::Integer:
        return QString::number(v.toInt());
    case Value::Kind::Float:
    case Value::Kind::Currency: {
        const double d = v.toDouble();
        // The bound keeps the cast to qint64 in range and within what a double holds exactly:
        // 1250.0 gives "1250", while 0.1 + 0.2 falls through and prints as "0.3" at 15 digits.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case Value::Kind::DateTime: {
        const QDateTime dt = v.toDateTime().toQDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case Value::Kind::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

void ReportTable::read(const QString& path) {
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("Файл «%1» не найден.").arg(path));
    QVector<Row> rows;
    try {
        // The table is untouched until this succeeds, so a failed read leaves the earlier rows in
        // use.
        rows = SheetReader::read(path, 0);
    } catch (const SheetError& e) {
        throw Error(e.message());
    }
    setSheetRows(rows);
}

void ReportTable::setSheetRows(const QVector<Row>& sheet) {
    QVector<QStringList> rows;
    QVector<int> recNo;
    int emptyRun = 0;
    for (int r = 0; r < sheet.size(); ++r) {
        QStringList cells(Fields);
        bool empty = true;
        const Row& row = sheet[r];
        // Sheet column 0 lands in cells[1], so 25 columns fit; text further right is left out and
        // does not count when the row is judged empty.
        for (int c = 0; c < row.size() && c + 1 < Fields; ++c) {
            cells[c + 1] = cellText(row[c]);
            if (!blank(cells[c + 1]))
                empty = false;
        }
        rows.append(cells);
        recNo.append(r + 1);
        emptyRun = empty ? emptyRun + 1 : 0;
        // Tested at block ends only: with the last text in row 150, row 200 has a run of 50 and
        // reading goes on to row 300, where the run is 150.
        if ((r + 1) % BlockRows == 0 && emptyRun > EmptyRowsToStop)
            break;
    }
    m_rows = std::move(rows);
    m_recNo = std::move(recNo);
    m_kept = QVector<bool>(Fields, true);
}

int ReportTable::fieldIndex(const QString& field) {
    if (field.size() != 5 || !field.startsWith(QStringLiteral("Col_"), Qt::CaseInsensitive))
        return -1;
    const int i = field.at(4).toUpper().unicode() - u'A';
    return i >= 0 && i < Fields ? i : -1;
}

QString ReportTable::cell(int row, const QString& field) const {
    const int i = fieldIndex(field);
    return i < 0 || !m_kept[i] ? QString() : m_rows.at(row).at(i);
}

QStringList ReportTable::fieldNames() const {
    QStringList names;
    for (int i = 0; i < Fields; ++i)
        if (m_kept[i])
            names.append(QStringLiteral("Col_") + QChar(u'A' + i));
    return names;
}

void ReportTable::dropEmptyRowsAndColumns(const QString& key1, const QString& key2) {
    QVector<QStringList> rows;
    QVector<int> recNo;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (blank(cell(r, key1)) && blank(cell(r, key2)))
            continue;
        rows.append(m_rows[r]);
        recNo.append(m_recNo[r]);
    }
    m_rows = std::move(rows);
    m_recNo = std::move(recNo);
    // Columns are judged after the rows have gone, so text found only in a deleted row keeps no
    // column.
    for (int i = 0; i < Fields; ++i) {
        bool any = false;
        for (const QStringList& row : m_rows)
            if (!blank(row[i])) {
                any = true;
                break;
            }
        if (!any)
            m_kept[i] = false;
    }
}

void ReportTable::dropReportRows(const QStringList& texts) {
    QVector<QStringList> rows;
    QVector<int> recNo;
    for (int r = 0; r < m_rows.size(); ++r) {
        bool drop = false;
        for (int i = 0; i < Fields && !drop; ++i) {
            if (!m_kept[i])
                continue;
            const QString& s = m_rows[r][i];
            // The two fixed phrases match anywhere in a cell, but an entry of texts must equal the
            // whole cell, case and outer blanks included.
            drop = s.contains(QStringLiteral("Дата печати")) ||
                   s.contains(QStringLiteral("Итого по группе")) || texts.contains(s);
        }
        if (drop)
            continue;
        rows.append(m_rows[r]);
        recNo.append(m_recNo[r]);
    }
    m_rows = std::move(rows);
    m_recNo = std::move(recNo);
}
