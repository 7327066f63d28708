#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Error.h"

#include <QString>
#include <QStringList>
#include <QVector>

/// The first sheet of a warehouse program report as a table of texts: the sheet's first column in "Col_B",
/// the 25th in "Col_Z", "Col_A" always blank; rows keep their place in the sheet (RecNo, from 1). The
/// cleaning steps then strip what the report prints around its data.
class ReportTable {
public:
    static constexpr int Fields = 26; // Col_A .. Col_Z

    /// Reads a .xls or .xlsx file; throws ravel::Error with the reason (a missing or damaged file) and keeps
    /// the table as it was.
    void read(const QString& path);
    /// The same from rows already read. Reading stops after the first block of 100 rows that ends with more
    /// than 100 empty rows in a row, as the report's print area ends there.
    void setSheetRows(const QVector<ravel::Row>& rows);

    /// Deletes the rows whose two key fields are both blank, then every field blank in all rows left.
    void dropEmptyRowsAndColumns(const QString& key1, const QString& key2);
    /// Deletes every row with a cell holding "Дата печати" or "Итого по группе", or equal to one of texts.
    void dropReportRows(const QStringList& texts);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int recNo(int row) const { return m_recNo.at(row); }
    /// The text of a field ("Col_D", any case) in a row; blank for a dropped or unknown field.
    QString cell(int row, const QString& field) const;
    /// The fields still in the table, in order.
    QStringList fieldNames() const;

    /// The text a cell's value shows: whole numbers without decimals, dates as "dd.MM.yyyy" (with the time
    /// when it is not midnight).
    static QString cellText(const ravel::Value& v);

private:
    static int fieldIndex(const QString& field);

    QVector<QStringList> m_rows;
    QVector<int> m_recNo;
    QVector<bool> m_kept = QVector<bool>(Fields, true);
};
