#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ravel {

/// A Windows-style ini file: "[Section]" lines and "key=value" lines, UTF-8 here.
/// Sections and keys compare case-insensitively; the first of duplicate keys wins; values lose
/// surrounding blanks and one pair of matching quotes. Writing keeps every other line of the file as it
/// was (comments, blank lines, order, line endings). A missing file reads as empty.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    /// True when the file existed at the last load.
    bool exists() const { return m_exists; }
    /// Re-reads the file; a missing or unreadable file leaves the ini empty.
    void load();
    /// Writes the file atomically, creating it when missing; false when that fails.
    bool save() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    /// Decimal (or "0x"/"$" hex) text; text that is not a number reads as the default.
    qint64 readInteger(const QString& section, const QString& key, qint64 defaultValue) const;
    /// An integer: 0 is false, any other number true; text that is not a number reads as the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    /// Changes or adds the key in memory; save() writes it.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint64 value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    /// The file's text as save() would write it.
    QString text() const;
    void setText(const QString& text);

private:
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        QString raw;   // the line as read, for lines that are not rewritten
        QString name;  // section name or key
        QString value; // entry value, unquoted
        bool dirty = false;
    };
    int findSection(const QString& section) const;
    int findEntry(const QString& section, const QString& key) const;
    int sectionEnd(int sectionLine) const;

    QString m_path;
    bool m_exists = false;
    QString m_eol = QStringLiteral("\r\n");
    bool m_bom = false;
    std::vector<Line> m_lines;
};

} // namespace ravel
