#pragma once

// Inside the sheet library only: how a worksheet's rows are read and held without one XML tree of them.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravel {

class XlsxPackage;

/// A worksheet part split into its shell (the sheet with an empty sheetData) and its rows. The part is
/// read as a stream, once for the shell and again for the rows, which are parsed a few hundred at a time:
/// a long sheet is neither held whole nor one tree. A part that cannot be split (another encoding, a
/// document type) is parsed whole. Throws SheetError when the part is not well-formed.
class SheetXml {
public:
    SheetXml(const XlsxPackage& book, const QString& part, unsigned parseOptions);
    ~SheetXml();

    pugi::xml_document& shell() { return m_shell; }
    /// Calls f with every row element of the sheet, in order.
    void forEachRow(const std::function<void(const pugi::xml_node&)>& f) const;

private:
    const XlsxPackage& m_book;
    QString m_part;
    unsigned m_options = 0;
    qint64 m_rowsBegin = 0, m_rowsEnd = 0; // the sheetData's content, offsets in the part
    pugi::xml_document m_shell;
    std::unique_ptr<pugi::xml_document> m_whole; // the part parsed whole when it could not be split

    bool split();
    [[noreturn]] void failWhole() const;
};

/// The rows of a sheet being filled, held as values: a cell is its column, style, kind and value, its
/// text in one buffer shared by the copies of a row, instead of the 5-10 elements and attributes an XML
/// tree spends on it. A cell of any other shape (a formula, rich text, attributes of its own) is kept as
/// its XML element, apart. Rows are in order of their numbers; every cell is at its column.
class SheetRows {
public:
    enum class Type : quint8 { None, Shared, Bool, Number, Str, Error, Date, Inline }; // the cell's "t"
    enum class Kind : quint8 {
        Empty,  // <c .../>
        Text,   // <v>text</v>
        Number, // <v>number</v>, written in its shortest form
        Inline, // <is><t>text</t></is>
        Raw     // the element itself, in raws
    };
    struct Cell {
        qint32 style = 0;
        quint16 col = 0;
        Type type = Type::None;
        Kind kind : 4 = Kind::Empty;
        bool hasStyle : 1 = false;
        bool preserve : 1 = false; // an inline text's xml:space="preserve"
        union {
            double number;
            struct {
                quint32 at, size;
            } text;
            pugi::xml_node_struct* raw;
        };
        Cell() : number(0) {}
    };
    struct Row {
        int r = 0;
        quint32 look = 0;  // its attributes, shared by the rows alike
        quint32 first = 0; // its cells, cells[first, first + count)
        quint32 count = 0;
    };
    /// A row's attributes besides its number, and its children other than cells.
    struct RowLook {
        std::vector<std::pair<std::string, std::string>> attrs;
        pugi::xml_node tail;
        const char* attr(const char* name) const; // "" when absent
        bool has(const char* name) const;
    };

    SheetRows();

    /// Takes the rows of a sheet; missing row numbers and cell references are given as they follow.
    void read(const SheetXml& xml);

    std::vector<Row> rows;
    std::vector<Cell> cells;

    const RowLook& look(const Row& r) const { return m_looks[r.look]; }
    /// The row's look with its height set (appended when absent) and marked custom.
    quint32 lookWithHeight(quint32 look, const std::string& height);

    size_t rowIndex(int r) const; // of the first row numbered r or more
    Cell* cellsOf(const Row& r) { return cells.data() + r.first; }
    const Cell* cellsOf(const Row& r) const { return cells.data() + r.first; }
    Cell* findCell(const Row& r, int col);
    /// A new empty cell at col (none there yet); the row's cells may move.
    Cell& insertCell(Row& r, int col);
    /// The row's cells copied to the end of the pool (the cells kept apart copied too).
    Row copyOf(const Row& r);

    std::string_view text(const Cell& c) const { return {m_texts.data() + c.text.at, c.text.size}; }
    void setText(Cell& c, std::string_view s);
    pugi::xml_node raw(const Cell& c) const { return pugi::xml_node(c.raw); }

    // The cell as its element would answer: its "t", whether it has a <v> / <is> and their texts.
    static const char* typeName(Type t);
    const char* typeOf(const Cell& c) const;
    bool hasV(const Cell& c) const;
    bool hasIs(const Cell& c) const;
    QString vText(const Cell& c) const;
    QString isText(const Cell& c) const; // the texts of its <is>, rich runs too

    /// The row as the sheet's XML has it.
    void writeRow(const Row& r, std::string& out) const;
    void writeCell(const Cell& c, int row, std::string& out) const;

    static void appendRef(std::string& out, int row, int col);
    static QString formatNumber(double d); // the shortest text that reads back as the same number

private:
    std::vector<RowLook> m_looks;
    std::map<std::string, quint32> m_lookIndex; // a look's attributes -> the look
    std::string m_texts;
    pugi::xml_document m_raws;

    quint32 intern(RowLook look);
    void readRow(const pugi::xml_node& row, int& nextRow);
};

/// The worksheet's XML written from its shell and its rows, a piece at a time.
class SheetWriter {
public:
    /// The shell gets a mark on its sheetData while it is written out, and loses it again.
    SheetWriter(pugi::xml_document& shell, const SheetRows& rows);
    /// Appends the next piece to out; false when all is written.
    bool next(std::string& out);
    /// The part's length in bytes.
    static qint64 measure(pugi::xml_document& shell, const SheetRows& rows);
    /// The whole part, its length measured first.
    static QByteArray whole(pugi::xml_document& shell, const SheetRows& rows);

private:
    const SheetRows& m_rows;
    std::string m_head, m_tail;
    size_t m_next = 0;
    int m_stage = 0;
};

} // namespace ravel
