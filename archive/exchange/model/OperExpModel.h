#pragma once

#include "platform/data/ClientDataSet.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVector>

namespace ravel {
class ServerConnection;
}

/// The export window without its widgets: the export list built from archive rows, the titles of the
/// extra fields of the exported business, the header rows that carry them, and the export file.
class OperExpModel : public QObject {
    Q_OBJECT
public:
    explicit OperExpModel(ravel::ServerConnection& server, QObject* parent = nullptr);

    /// The export list: the fields of the export file, its rows.
    ravel::ClientDataSet cdsExp;
    /// The extra-field dictionary of the exported business ("dsExtDataDict").
    ravel::ClientDataSet cdsExtDataDict;

    /// Adds the source's visible rows (all of them when rows is empty); rate differences and mirrored sides
    /// are left out. The ware categories are asked once per ware.
    void AddRows(const ravel::ClientDataSet& src, const QVector<int>& rows);
    /// Remembers the business and reads the titles of its extra fields.
    void SetupExtDataColumns(qint64 business);
    qint64 business() const { return m_business; }
    /// "Бюджет|" and the business's name of the field when it is in use, else its design title.
    QString extTitle(const QString& field) const;
    bool extVisible(const QString& field) const { return m_extNames.contains(field.toUpper()); }

    /// The header rows of Str1..Str15 and Dig1..Dig15, once per list.
    void AddExtHeaderRows();
    bool headerRowsAdded() const { return m_headerRows; }
    /// Every row (header rows too) carries the first row's business.
    bool OneBusiness() const;
    /// Adds the header rows, checks the businesses and writes the file; false (nothing written) for a
    /// list of several businesses.
    bool Save(const QString& path);
    /// The operation rows shown (header rows are hidden once added).
    int operationRowCount() const;
    /// The operations those rows make (a purchase of two wares is two rows, one operation).
    int operationCount() const;
    /// The rate differences among the rows added, which are never exported, by operation id.
    const QVector<qint64>& rateDifferencesLeftOut() const { return m_rateDifferences; }
    /// Removes the visible rows (from the grid's selection, or the current row).
    void DeleteRows(QVector<int> rows);

    static QString defaultFileName(const QDateTime& now);

private:
    void ensureOpen();

    ravel::ServerConnection& m_server;
    qint64 m_business = -1;
    bool m_headerRows = false;
    QHash<QString, QString> m_extNames; // "STR3" -> the business's name of the field
    QHash<qint64, ravel::Value> m_categories;
    QVector<qint64> m_rateDifferences;
};
