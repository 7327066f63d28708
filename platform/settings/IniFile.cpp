/*
 * Holds an ini text as a list of lines and answers reads and writes by searching that list. load()
 * strips the byte order mark and hands the text to setText(), which sorts each line into section,
 * entry or other and keeps its raw form. Writes change or insert lines in memory and mark them
 * dirty; text() rebuilds the dirty lines and repeats the others as read. Nothing reaches the disk
 * until save() is called.
 */
#include "platform/settings/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <optional>

namespace ravel {

namespace {

// The quotes must match and be two separate characters, so a lone quote or "a' stays as it is.
// Only the outer pair goes.
QString unquote(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The sign is taken off before the hex prefix is looked for, so "-$1F" gives -31. A bare "0x"
// leaves no digits and yields nullopt.
std::optional<qint64> parseInteger(QString text) {
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        text.remove(0, 1);
        base = 16;
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    // toLongLong() accepts a sign of its own, so without this test "+-5" would read as -5.
    if (text.isEmpty() || text.front() == u'-' || text.front() == u'+')
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    load();
}

void IniFile::load() {
    m_lines.clear();
    m_exists = false;
    m_bom = false;
    // A new file gets CRLF; setText() replaces this only when the text contains a line feed.
    m_eol = QStringLiteral("\r\n");
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) {
        // The mark is not part of text(), so save() needs this flag to put it back.
        m_bom = true;
        data.remove(0, 3);
    }
    setText(QString::fromUtf8(data));
}

void IniFile::setText(const QString& text) {
    m_lines.clear();
    // The first line break decides the ending that text() puts after every line, the last one
    // included.
    const qsizetype firstLf = text.indexOf(u'\n');
    if (firstLf >= 0)
        m_eol = firstLf > 0 && text.at(firstLf - 1) == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList raws = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and an empty piece that is no line of its own. Keeping it
    // would add a blank line at each save.
    if (!raws.isEmpty() && raws.last().isEmpty())
        raws.removeLast();
    for (QString raw : raws) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.raw = raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            // For "[Main] ; note" the bracket is at 5, so mid(1, 4) gives "Main". Without a
            // closing bracket the length -1 takes the rest of the line.
            const qsizetype close = trimmed.indexOf(u']');
            line.kind = Line::Section;
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
            const qsizetype eq = trimmed.indexOf(u'=');
            // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c". A line that
            // starts with "=" has no key and stays Other. Entries above the first section are kept
            // in the text, but no lookup reaches them.
            if (eq > 0) {
                line.kind = Line::Entry;
                line.name = trimmed.left(eq).trimmed();
                line.value = unquote(trimmed.mid(eq + 1).trimmed());
            }
        }
        m_lines.push_back(std::move(line));
    }
}

// A rebuilt entry loses its old spacing and quotes: after b is written, key = "a" becomes key=b.
QString IniFile::text() const {
    QString out;
    for (const Line& line : m_lines) {
        if (!line.dirty)
            out += line.raw;
        else if (line.kind == Line::Section)
            out += u'[' + line.name + u']';
        else
            out += line.name + u'=' + line.value;
        out += m_eol;
    }
    return out;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), which also fails if an
// earlier write did. The old file survives a failed save.
bool IniFile::save() const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (m_bom)
        file.write("\xEF\xBB\xBF");
    file.write(text().toUtf8());
    return file.commit();
}

int IniFile::findSection(const QString& section) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section))
            return static_cast<int>(i);
    return -1;
}

// Returns the index just past the section's last line: the next section header, or the line count
// for the last section.
int IniFile::sectionEnd(int sectionLine) const {
    int i = sectionLine + 1;
    while (i < static_cast<int>(m_lines.size()) && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

// Returns a line index, or -1. Inserting or erasing lines makes it stale.
int IniFile::findEntry(const QString& section, const QString& key) const {
    // Every section of that name counts, the first key found wins.
    for (int s = 0; s < static_cast<int>(m_lines.size()); ++s) {
        if (m_lines[s].kind != Line::Section || !sameName(m_lines[s].name, section))
            continue;
        const int end = sectionEnd(s);
        for (int i = s + 1; i < end; ++i)
            if (m_lines[i].kind == Line::Entry && sameName(m_lines[i].name, key))
                return i;
    }
    return -1;
}

// A key with nothing after the "=" counts as found and gives an empty string, not the default.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const int i = findEntry(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

qint64 IniFile::readInteger(const QString& section, const QString& key, qint64 defaultValue) const {
    const int i = findEntry(section, key);
    if (i < 0)
        return defaultValue;
    return parseInteger(m_lines[i].value).value_or(defaultValue);
}

// Text such as "true" is not a number and gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const int existing = findEntry(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        // Writing the value already held leaves the raw line alone, with its spacing and quotes.
        if (line.value != value) {
            line.value = value;
            line.dirty = true;
        }
        return;
    }
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = value;
    entry.dirty = true;
    int s = findSection(section);
    if (s < 0) {
        // Puts a blank line before the new section, unless the list is empty or ends in a blank,
        // changed or added line.
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty() && !m_lines.back().dirty)
            m_lines.push_back(Line{});
        Line head;
        head.kind = Line::Section;
        head.name = section;
        head.dirty = true;
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(entry));
        return;
    }
    // After the section's last entry, so trailing blank lines and comments stay before the next section.
    int at = s + 1;
    // With the header at 4, entries at 5 and 7 and a blank line at 8, the new entry goes in at 8.
    // A section without entries takes it right below the header.
    for (int i = s + 1; i < sectionEnd(s); ++i)
        if (m_lines[i].kind == Line::Entry)
            at = i + 1;
    m_lines.insert(m_lines.begin() + at, std::move(entry));
}

void IniFile::writeInteger(const QString& section, const QString& key, qint64 value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return findEntry(section, key) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line& line : m_lines)
        if (line.kind == Line::Section &&
            std::none_of(out.begin(), out.end(), [&](const QString& s) { return sameName(s, line.name); }))
            out << line.name;
    return out;
}

// Merges all sections of this name, as findEntry() does, and lists a repeated key once in its
// first spelling.
QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    for (int s = 0; s < static_cast<int>(m_lines.size()); ++s) {
        if (m_lines[s].kind != Line::Section || !sameName(m_lines[s].name, section))
            continue;
        for (int i = s + 1; i < sectionEnd(s); ++i)
            if (m_lines[i].kind == Line::Entry && std::none_of(out.begin(), out.end(), [&](const QString& k) {
                    return sameName(k, m_lines[i].name);
                }))
                out << m_lines[i].name;
    }
    return out;
}

// Removes duplicates too, or the next one would show up in later reads. Each erase shifts the
// indices, hence the new search.
void IniFile::deleteKey(const QString& section, const QString& key) {
    for (int i = findEntry(section, key); i >= 0; i = findEntry(section, key))
        m_lines.erase(m_lines.begin() + i);
}

// Comments and blank lines up to the next header go with the section, and every section of that
// name is removed.
void IniFile::eraseSection(const QString& section) {
    for (int s = findSection(section); s >= 0; s = findSection(section))
        m_lines.erase(m_lines.begin() + s, m_lines.begin() + sectionEnd(s));
}

} // namespace ravel
