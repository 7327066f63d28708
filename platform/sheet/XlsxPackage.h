#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ravel {

/// A part of a book read a piece at a time, never held whole.
class XlsxPartReader {
public:
    XlsxPartReader(XlsxPartReader&&) noexcept;
    XlsxPartReader& operator=(XlsxPartReader&&) noexcept;
    ~XlsxPartReader();
    /// Up to max bytes into to; 0 at the end. Throws SheetError when the part is damaged.
    qint64 read(char* to, qint64 max);

private:
    friend class XlsxPackage;
    struct State;
    explicit XlsxPartReader(std::unique_ptr<State> s);
    std::unique_ptr<State> d;
};

/// A part written while the book is written, a piece at a time, instead of held whole.
struct XlsxStreamedPart {
    QString name;
    qint64 size = 0; // its exact length
    /// Starts the part from its beginning (libzip may read it more than once): then each call appends the
    /// next piece to out and answers false once the part is all written.
    std::function<std::function<bool(std::string& out)>()> open;
};

/// The parts of an .xlsx (a zip) held in memory: read whole, edited, written whole to a new file. A part of
/// more than a megabyte is kept compressed, as the file holds it, and read when asked for.
class XlsxPackage {
public:
    /// Throws SheetError when the file is missing or not a zip.
    static XlsxPackage load(const QString& path);

    bool has(const QString& name) const { return m_entries.count(name) != 0 || m_kept.count(name) != 0; }
    QByteArray entry(const QString& name) const;
    /// The part a piece at a time; an empty reader when there is no such part.
    XlsxPartReader reader(const QString& name) const;
    void setEntry(const QString& name, const QByteArray& data);
    void remove(const QString& name);
    QStringList names() const;

    /// Writes every part to path (replacing it), the streamed one in place of the part of its name; throws
    /// SheetError when it cannot be written.
    void save(const QString& path, const XlsxStreamedPart* streamed = nullptr) const;

    /// Resolves a relationship target against the folder of the part that holds it ("xl/workbook.xml" +
    /// "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml").
    static QString resolve(const QString& fromPart, const QString& target);

private:
    struct Kept {
        quint64 index = 0; // in the file's archive
        quint64 size = 0;  // as its directory says
    };
    std::map<QString, QByteArray> m_entries;
    std::map<QString, Kept> m_kept;           // big parts left compressed in m_file
    std::shared_ptr<const QByteArray> m_file; // the whole file, when a part is kept in it
    QString m_path;
    QStringList m_order; // the original order of the parts; "[Content_Types].xml" stays first
};

} // namespace ravel
