#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace ravel {

/// The parts of an .xlsx (a zip) held in memory: read whole, edited, written whole to a new file.
class XlsxPackage {
public:
    /// Throws SheetError when the file is missing or not a zip.
    static XlsxPackage load(const QString& path);

    bool has(const QString& name) const { return m_entries.count(name) != 0; }
    QByteArray entry(const QString& name) const;
    void setEntry(const QString& name, const QByteArray& data);
    void remove(const QString& name) { m_entries.erase(name); }
    QStringList names() const;

    /// Writes every part to path (replacing it); throws SheetError when it cannot be written.
    void save(const QString& path) const;

    /// Resolves a relationship target against the folder of the part that holds it ("xl/workbook.xml" +
    /// "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml").
    static QString resolve(const QString& fromPart, const QString& target);

private:
    std::map<QString, QByteArray> m_entries;
    QStringList m_order; // the original order of the parts; "[Content_Types].xml" stays first
};

} // namespace ravel
