/*
 * Holds a worksheet's rows in a compact form between reading its XML and writing it again.
 * SheetXml scans the part for its row section, keeps the rest as a small document (the shell), and
 * hands the rows over in parsed pieces. SheetRows turns each into a Row that points by index into
 * pools of cells and row attributes; cells it could not write back as they were stay as XML nodes.
 * SheetWriter then puts out the shell's head, the rows and the shell's tail piece by piece. The
 * pools grow during edits, so pointers and references into them are short-lived.
 */
#include "platform/sheet/SheetRows.h"

#include "platform/sheet/CellRef.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxPackage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace ravel {

namespace {

// The name is a view into the scanned text, so it must be used before that text grows or is
// dropped. Comments, CDATA sections and processing instructions are Other and have no name.
struct Tag {
    enum Kind { Open, Close, Empty, Other };
    qsizetype begin = 0, end = 0; // its '<' and one past its '>'
    Kind kind = Other;
    std::string_view name;
};

// One past the first seq in s[at, n), or -1.
qsizetype pastSeq(const char* s, qsizetype n, qsizetype at, std::string_view seq) {
    if (at > n)
        return -1;
    const size_t p = std::string_view(s + at, static_cast<size_t>(n - at)).find(seq);
    return p == std::string_view::npos ? -1 : at + static_cast<qsizetype>(p + seq.size());
}

// The next tag in s[from, n). False at the end; *bad when it breaks off or is of a kind this scan does
// not follow (a document type, whose declarations the rows could use).
bool nextTag(const char* s, qsizetype n, qsizetype from, Tag& t, bool* bad) {
    const void* lt = from < n ? std::memchr(s + from, '<', static_cast<size_t>(n - from)) : nullptr;
    if (!lt)
        return false;
    const qsizetype i = static_cast<const char*>(lt) - s;
    t.begin = i;
    t.kind = Tag::Other;
    t.name = {};
    if (i + 1 >= n) {
        *bad = true;
        return false;
    }
    const std::string_view rest(s + i, static_cast<size_t>(n - i));
    qsizetype end = 0;
    if (rest.starts_with("<!--")) {
        end = pastSeq(s, n, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
        end = pastSeq(s, n, i + 9, "]]>");
    } else if (rest.starts_with("<!")) {
        // A comment or CDATA opener cut short by the end of the text lands here too.
        // Window::nextTag then reads on and scans again from the same place, so the verdict counts
        // only once the part has no more text.
        end = -1;
    } else if (rest.starts_with("<?")) {
        end = pastSeq(s, n, i + 2, "?>");
    } else {
        const bool closing = s[i + 1] == '/';
        qsizetype p = i + (closing ? 2 : 1);
        const qsizetype nameBegin = p;
        while (p < n && s[p] != '>' && s[p] != '/' && s[p] != ' ' && s[p] != '\t' && s[p] != '\n' &&
               s[p] != '\r')
            ++p;
        t.name = std::string_view(s + nameBegin, static_cast<size_t>(p - nameBegin));
        char quote = 0;
        // A '>' inside a quoted attribute value does not end the tag: with a="x>y" the scan passes
        // the first '>' because quote is still set.
        for (; p < n; ++p) {
            const char ch = s[p];
            if (quote) {
                if (ch == quote)
                    quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                break;
            }
        }
        if (p >= n) {
            *bad = true;
            return false;
        }
        t.end = p + 1;
        t.kind = closing ? Tag::Close : s[p - 1] == '/' ? Tag::Empty : Tag::Open;
        return true;
    }
    if (end < 0) {
        *bad = true;
        return false;
    }
    t.end = end;
    return true;
}

struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// As the XML library escapes them, so that a sheet reads back the same whichever wrote it.
void appendEscaped(std::string& out, std::string_view s, bool attribute) {
    size_t plain = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        const char* esc = nullptr;
        char num[6];
        if (ch == '&')
            esc = "&amp;";
        else if (ch == '<')
            esc = "&lt;";
        else if (ch == '>' && !attribute)
            esc = "&gt;";
        else if (ch == '"' && attribute)
            esc = "&quot;";
        else if (ch < 32 && ch != 0 && (attribute || (ch != '\t' && ch != '\n' && ch != '\r'))) {
            // Two digits are enough below 32, with a leading zero where needed: 9 gives "09". A
            // tab in an attribute must be escaped, since an XML parser would turn a bare one into
            // a space; in element text it stays as it is.
            num[0] = '&';
            num[1] = '#';
            num[2] = static_cast<char>('0' + ch / 10);
            num[3] = static_cast<char>('0' + ch % 10);
            num[4] = ';';
            num[5] = 0;
            esc = num;
        }
        if (!esc)
            continue;
        out.append(s.data() + plain, i - plain);
        out.append(esc);
        plain = i + 1;
    }
    out.append(s.data() + plain, s.size() - plain);
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// Indexed by SheetRows::Type, so the order must follow that enum: typeOfName casts an index to it
// and typeName goes back. The search starts at 1, so a cell with an empty t attribute is not
// recognised and stays raw.
const char* const kTypeNames[] = {"", "s", "b", "n", "str", "e", "d", "inlineStr"};

bool typeOfName(const char* name, SheetRows::Type* t) {
    for (size_t i = 1; i < std::size(kTypeNames); ++i)
        if (std::strcmp(name, kTypeNames[i]) == 0) {
            *t = static_cast<SheetRows::Type>(i);
            return true;
        }
    return false;
}

// An element with no attributes holding exactly one text.
bool holdsText(const pugi::xml_node& n) {
    const pugi::xml_node inner = n.first_child();
    return !n.first_attribute() && inner && inner == n.last_child() && inner.type() == pugi::node_pcdata;
}

const char* const kSentinel = "x-ravel-rows";

// "AB12" read without making a text of it; anything less plain as the references are read elsewhere.
bool parseRef(const char* s, int* row, int* col) {
    // For "AB12" the letters give 1, then 1 * 26 + 2 = 28, and the digits 12. The caps of three
    // letters and seven digits keep both numbers far inside int; "A01", lower case, or a place
    // beyond column 16384 or row 1048576 goes to CellRef::parse instead.
    int c = 0, r = 0, i = 0;
    for (; s[i] >= 'A' && s[i] <= 'Z' && i < 3; ++i)
        c = c * 26 + (s[i] - 'A' + 1);
    const int letters = i;
    for (; s[i] >= '0' && s[i] <= '9' && i < letters + 7; ++i)
        r = r * 10 + (s[i] - '0');
    if (letters > 0 && i > letters && s[i] == 0 && s[letters] != '0' && c <= 16384 && r <= 1048576) {
        *row = r;
        *col = c;
        return true;
    }
    return CellRef::parse(QString::fromUtf8(s), row, col);
}

} // namespace

namespace {

// A part read a piece at a time, the text from base on at hand; the part parsed whole keeps all of it.
class Window {
public:
    Window(const XlsxPackage& book, const QString& part) : m_reader(book.reader(part)) {}

    const char* data() const { return m_text.data(); }
    qint64 base() const { return m_base; }
    qint64 end() const { return m_base + static_cast<qint64>(m_text.size()); }
    // The text at [at, end()); empty before base.
    std::string_view from(qint64 at) const {
        return std::string_view(m_text).substr(static_cast<size_t>(at - m_base));
    }

    // Only a read of nothing counts as the end; a short one does not. The text may move, which
    // leaves earlier views, data() pointers and Tag names dangling.
    bool more() {
        if (m_eof)
            return false;
        constexpr qint64 Piece = 64 * 1024;
        const size_t had = m_text.size();
        m_text.resize(had + Piece);
        const qint64 n = m_reader.read(m_text.data() + had, Piece);
        m_text.resize(had + static_cast<size_t>(n));
        m_eof = n == 0;
        return n > 0;
    }
    // Forgets the text before at.
    void drop(qint64 at) {
        if (at <= m_base)
            return;
        // at must not pass end(): erase would stop at the end of the text while the base moved on,
        // and later offsets would be wrong.
        m_text.erase(0, static_cast<size_t>(at - m_base));
        m_base = at;
    }
    // The next tag at or after from (offsets in the part), reading on as far as it takes.
    bool nextTag(qint64 from, Tag& t, bool* bad) {
        for (;;) {
            // A tag cut by the edge of the text is broken only for now: the loop adds a piece and
            // scans again from the same offset. The caller hears of it through bad only when the
            // part has ended.
            bool broken = false;
            if (from >= m_base &&
                ::ravel::nextTag(data(), static_cast<qsizetype>(m_text.size()), from - m_base, t, &broken)) {
                t.begin += m_base;
                t.end += m_base;
                return true;
            }
            if (!more()) {
                *bad = broken;
                return false;
            }
        }
    }

private:
    XlsxPartReader m_reader;
    std::string m_text;
    qint64 m_base = 0;
    bool m_eof = false;
};

} // namespace

SheetXml::SheetXml(const XlsxPackage& book, const QString& part, unsigned parseOptions)
    : m_book(book), m_part(part), m_options(parseOptions) {
    // Either way m_shell ends up as the sheet with an empty sheetData, a copy of the whole
    // replacing whatever split left there. A filled m_whole marks the second way, and forEachRow
    // then takes the rows from it.
    if (split())
        return;
    m_whole = std::make_unique<pugi::xml_document>();
    const QByteArray xml = m_book.entry(m_part);
    const auto res = m_whole->load_buffer(xml.constData(), static_cast<size_t>(xml.size()), m_options);
    if (!res)
        throw SheetError(
            QStringLiteral("Книга повреждена: %1: %2").arg(m_part, QString::fromUtf8(res.description())));
    m_shell.reset(*m_whole);
    pugi::xml_node data = m_shell.child("worksheet").child("sheetData");
    while (pugi::xml_node n = data.first_child())
        data.remove_child(n);
}

SheetXml::~SheetXml() = default;

// Finds the byte range of the rows without parsing them and loads the rest into m_shell. False
// means the part is not plain enough for this scan; the constructor then parses it whole, so
// malformed XML gets its message from the parser there.
bool SheetXml::split() {
    Window w(m_book, m_part);
    while (w.end() < 512 && w.more()) {
    }
    const std::string_view head = w.from(0);
    qint64 from = head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (from >= static_cast<qint64>(head.size()) || head[static_cast<size_t>(from)] != '<')
        return false;
    // Another encoding is left to the parser of the whole.
    if (head.substr(static_cast<size_t>(from)).starts_with("<?xml")) {
        const size_t end = head.find("?>");
        if (end == std::string_view::npos)
            return false;
        const QByteArray decl = QByteArray(head.data(), static_cast<qsizetype>(end)).toLower();
        const qsizetype enc = decl.indexOf("encoding");
        if (enc >= 0 && !decl.mid(enc).contains("utf-8"))
            return false;
    }
    Tag t;
    bool bad = false;
    int depth = 0;
    while (w.nextTag(from, t, &bad)) {
        from = t.end;
        if (t.kind == Tag::Close) {
            if (--depth < 0)
                return false;
            continue;
        }
        if (t.kind == Tag::Other)
            continue;
        // Depth 1 is directly inside the root element, so a sheetData nested deeper is passed
        // over. The name is compared before the window reads on.
        if (depth == 1 && t.name == "sheetData") {
            std::string shell;
            if (t.kind == Tag::Empty) {
                m_rowsBegin = m_rowsEnd = t.end;
                while (w.more()) {
                }
                shell = w.from(0);
            } else {
                // The sheet up to its rows, then nothing of the rows, then the rest.
                m_rowsBegin = t.end;
                // Cutting the final '>' and adding "/>" closes the element in place and keeps its
                // attributes. It is copied now because the window drops text while passing the
                // rows.
                shell = w.from(0).substr(0, static_cast<size_t>(m_rowsBegin - 1));
                shell += "/>";
                // Counts the elements open within sheetData, so a closing tag met at 0 is its own.
                // With one row: its opening makes 1, its close finds 1 and leaves 0, and the next
                // close finds 0.
                int inner = 0;
                bool closed = false;
                while (!closed && w.nextTag(from, t, &bad)) {
                    from = t.end;
                    if (t.kind == Tag::Open) {
                        ++inner;
                    } else if (t.kind == Tag::Close && inner-- == 0) {
                        if (t.name != "sheetData")
                            return false;
                        m_rowsEnd = t.begin;
                        closed = true;
                    }
                    // Passed rows are let go once more than 1 MiB of them is held, so a long sheet
                    // does not pile up in memory. After the closing tag nothing is dropped, as the
                    // text from there on belongs to the shell.
                    if (!closed && from - w.base() > (1 << 20))
                        w.drop(from);
                }
                if (!closed)
                    return false;
                while (w.more()) {
                }
                shell += w.from(from);
            }
            // status is 0 when the load went well, so this is true on success; a shell that does
            // not parse sends the constructor to the whole parse.
            return !m_shell.load_buffer(shell.data(), shell.size(), m_options).status;
        }
        if (t.kind == Tag::Open)
            ++depth;
    }
    return false;
}

// Does not return. The part is parsed again whole to get the parser's description for the message;
// if that parse succeeds, a general text about wrong rows is used.
void SheetXml::failWhole() const {
    pugi::xml_document doc;
    const QByteArray xml = m_book.entry(m_part);
    const auto res = doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), m_options);
    throw SheetError(QStringLiteral("Книга повреждена: %1: %2")
                         .arg(m_part, QString::fromUtf8(res ? "неверные строки" : res.description())));
}

// Without m_whole each call reads the part anew from its start, so it can be repeated. A node
// given to f then lives only until the next piece is loaded into chunk; f must copy what it keeps.
void SheetXml::forEachRow(const std::function<void(const pugi::xml_node&)>& f) const {
    if (m_whole) {
        for (pugi::xml_node row : m_whole->child("worksheet").child("sheetData").children("row"))
            f(row);
        return;
    }
    constexpr qint64 ChunkBytes = 256 * 1024;
    Window w(m_book, m_part);
    while (w.end() < m_rowsBegin && w.more())
        w.drop(std::min(w.end(), m_rowsBegin));
    w.drop(m_rowsBegin);
    pugi::xml_document chunk;
    qint64 from = m_rowsBegin, chunkBegin = m_rowsBegin;
    // Parses the text from chunkBegin to end, gives its rows to f, and drops it. A piece can have
    // many rows and no root, hence parse_fragment; it has no declaration either, so UTF-8, the
    // encoding split insists on, is named outright.
    const auto flush = [&](qint64 end) {
        if (end <= chunkBegin)
            return;
        const std::string_view text = w.from(chunkBegin).substr(0, static_cast<size_t>(end - chunkBegin));
        if (!chunk.load_buffer(text.data(), text.size(), m_options | pugi::parse_fragment,
                               pugi::encoding_utf8))
            failWhole();
        for (pugi::xml_node row : chunk.children("row"))
            f(row);
        chunkBegin = end;
        w.drop(end);
    };
    Tag t;
    bool bad = false;
    int depth = 0;
    while (from < m_rowsEnd && w.nextTag(from, t, &bad) && t.begin < m_rowsEnd) {
        from = t.end;
        if (t.kind == Tag::Open)
            ++depth;
        else if (t.kind == Tag::Close)
            --depth;
        // Pieces are cut only at depth 0, between rows, so each one parses by itself. A single row
        // longer than 256 KiB simply makes a larger piece.
        if (depth == 0 && t.end - chunkBegin >= ChunkBytes)
            flush(t.end);
    }
    if (bad || depth != 0)
        failWhole();
    // The last tag may have been found before the text up to m_rowsEnd was at hand, and flush can
    // only take what the window holds.
    while (w.end() < m_rowsEnd && w.more()) {
    }
    flush(m_rowsEnd);
}

const char* SheetRows::RowLook::attr(const char* name) const {
    for (const auto& [n, v] : attrs)
        if (n == name)
            return v.c_str();
    return "";
}

bool SheetRows::RowLook::has(const char* name) const {
    return std::any_of(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == name; });
}

// setText points "0" and "1" at these two bytes, so flag cells add nothing to the text pool.
SheetRows::SheetRows() : m_texts("01") {
    m_looks.emplace_back(); // a row with nothing but its number
}

// Rows with the same attributes in the same order share one look, and the index returned is then
// the earlier one. The NUL after each name and value keeps pairs apart: "a" with "bc" and "ab"
// with "c" give different keys.
quint32 SheetRows::intern(RowLook look) {
    const auto index = static_cast<quint32>(m_looks.size());
    if (look.tail) { // a row's own children are never shared
        m_looks.push_back(std::move(look));
        return index;
    }
    std::string key;
    for (const auto& [name, value] : look.attrs)
        key.append(name).append(1, '\0').append(value).append(1, '\0');
    const auto [it, added] = m_lookIndex.emplace(std::move(key), index);
    if (added)
        m_looks.push_back(std::move(look));
    return it->second;
}

// Works on a copy, as other rows may use the same look; the height takes effect for a row once it
// stores the returned index.
quint32 SheetRows::lookWithHeight(quint32 look, const std::string& height) {
    RowLook l = m_looks[look];
    const auto set = [&](const char* name, const std::string& v) {
        for (auto& a : l.attrs)
            if (a.first == name) {
                a.second = v;
                return;
            }
        l.attrs.emplace_back(name, v);
    };
    set("ht", height);
    set("customHeight", "1");
    return intern(std::move(l));
}

void SheetRows::read(const SheetXml& xml) {
    int nextRow = 1;
    xml.forEachRow([&](const pugi::xml_node& row) { readRow(row, nextRow); });
}

// Column letters come out last first, so they are gathered and written backwards: 28 gives (28 -
// 1) % 26 = 1, 'B', then 27 / 26 = 1, 'A', hence "AB". Four letters reach beyond 65535, the
// largest column a cell can hold.
void SheetRows::appendRef(std::string& out, int row, int col) {
    char letters[4];
    int n = 0;
    for (int c = col; c > 0 && n < 4; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
    appendInt(out, row);
}

// A cell is kept as plain values only if writeCell would put out the same XML; otherwise the whole
// element is copied into m_raws. nextRow carries the number for a row without r, one after the row
// before it, also across pieces.
void SheetRows::readRow(const pugi::xml_node& row, int& nextRow) {
    Row out;
    out.r = row.attribute("r") ? row.attribute("r").as_int() : nextRow;
    nextRow = out.r + 1;
    RowLook look;
    for (pugi::xml_attribute a : row.attributes())
        if (std::strcmp(a.name(), "r") != 0 &&
            std::strcmp(a.name(), "spans") != 0) // spans: a hint, wrong once cells are added
            look.attrs.emplace_back(a.name(), a.value());
    out.first = static_cast<quint32>(cells.size());
    int nextCol = 1;
    std::string ref;
    for (pugi::xml_node n : row.children()) {
        if (n.type() != pugi::node_element || std::strcmp(n.name(), "c") != 0) {
            if (!look.tail)
                look.tail = m_raws.append_child("tail");
            look.tail.append_copy(n);
            continue;
        }
        Cell c;
        const pugi::xml_attribute r = n.attribute("r");
        int rr = 0, col = 0;
        // No reference means the column after the previous cell; an unreadable one gives 0, which
        // keeps the cell raw.
        if (!r || !parseRef(r.value(), &rr, &col))
            col = r ? 0 : nextCol;
        nextCol = col + 1;
        c.col = static_cast<quint16>(std::clamp(col, 0, 65535));
        // Kept as values when written back they read the same; anything else is kept as it is.
        bool compact = col > 0;
        // The reference is rebuilt and compared, so "B5" inside row 6 stays raw rather than being
        // moved to row 6.
        if (compact && r) {
            ref.clear();
            appendRef(ref, out.r, col);
            compact = ref == r.value();
        }
        // writeCell puts r, s and t in this order, so another order, a repeat or an unknown
        // attribute makes the cell raw. So does a style such as "07", which would be written as 7.
        int order = 0;
        for (pugi::xml_attribute a = n.first_attribute(); a && compact; a = a.next_attribute()) {
            const char* name = a.name();
            if (std::strcmp(name, "r") == 0 && order < 1) {
                order = 1;
            } else if (std::strcmp(name, "s") == 0 && order < 2) {
                order = 2;
                c.style = a.as_int();
                c.hasStyle = true;
                ref.clear();
                appendInt(ref, c.style);
                compact = ref == a.value();
            } else if (std::strcmp(name, "t") == 0 && order < 3) {
                order = 3;
                compact = typeOfName(a.value(), &c.type);
            } else {
                compact = false;
            }
        }
        // A single v with text, or an is with one plain t, is stored as text. A formula beside the
        // value, an empty v or rich text falls through to raw.
        const pugi::xml_node v = n.first_child();
        if (compact && v) {
            compact = v == n.last_child() && v.type() == pugi::node_element;
            if (compact && std::strcmp(v.name(), "v") == 0 && holdsText(v)) {
                c.kind = Kind::Text;
                setText(c, v.first_child().value());
            } else if (compact && std::strcmp(v.name(), "is") == 0 && c.type == Type::Inline &&
                       !v.first_attribute()) {
                const pugi::xml_node t = v.first_child();
                const pugi::xml_attribute space = t.first_attribute();
                const pugi::xml_node inner = t.first_child();
                compact =
                    t == v.last_child() && t.type() == pugi::node_element &&
                    std::strcmp(t.name(), "t") == 0 &&
                    (!space || (!space.next_attribute() && std::strcmp(space.name(), "xml:space") == 0 &&
                                std::strcmp(space.value(), "preserve") == 0)) &&
                    inner && inner == t.last_child() && inner.type() == pugi::node_pcdata;
                if (compact) {
                    c.kind = Kind::Inline;
                    c.preserve = bool(space);
                    setText(c, inner.value());
                }
            } else {
                compact = false;
            }
        }
        if (!compact) {
            Cell rawCell;
            rawCell.col = c.col;
            rawCell.kind = Kind::Raw;
            pugi::xml_node copy = m_raws.append_copy(n);
            // The column was implied by the cell's place in the row, which changes once a cell is
            // inserted before it, so the reference is written down.
            if (!r) {
                ref.clear();
                appendRef(ref, out.r, col);
                copy.prepend_attribute("r").set_value(ref.c_str());
            }
            rawCell.raw = copy.internal_object();
            c = rawCell;
        }
        cells.push_back(c);
    }
    out.count = static_cast<quint32>(cells.size() - out.first);
    out.look = intern(std::move(look));
    rows.push_back(out);
}

// Relies on rows being sorted by number. Gives the first row numbered r or higher, or rows.size()
// when there is none, so the caller must check for an exact match.
size_t SheetRows::rowIndex(int r) const {
    return static_cast<size_t>(
        std::lower_bound(rows.begin(), rows.end(), r, [](const Row& row, int n) { return row.r < n; }) -
        rows.begin());
}

// Stops at the first column beyond col, so it expects cells in ascending order. The pointer holds
// until the cell pool grows.
SheetRows::Cell* SheetRows::findCell(const Row& r, int col) {
    Cell* c = cellsOf(r);
    for (quint32 i = 0; i < r.count; ++i) {
        if (c[i].col == col)
            return &c[i];
        if (c[i].col > col)
            break;
    }
    return nullptr;
}

// A row's cells must lie side by side, so the whole row is rewritten at the end of the pool with
// the new cell in its place: 3 cells take 4 new slots and the old 3 stay unused. A cell already in
// that column is not looked for; findCell tells. The reference returned holds until the pool
// grows.
SheetRows::Cell& SheetRows::insertCell(Row& r, int col) {
    // Placed as the XML would have it: after the last cell to its left met before one to its right.
    quint32 at = 0;
    for (const Cell* c = cellsOf(r); at < r.count && c[at].col < col; ++at) {
    }
    const quint32 first = static_cast<quint32>(cells.size());
    for (quint32 i = 0; i < at; ++i)
        cells.push_back(Cell(cells[r.first + i])); // a copy: the pool may move
    Cell fresh;
    fresh.col = static_cast<quint16>(col);
    cells.push_back(fresh);
    for (quint32 i = at; i < r.count; ++i)
        cells.push_back(Cell(cells[r.first + i])); // a copy: the pool may move
    r.first = first;
    ++r.count;
    return cells[first + at];
}

// Texts and the look are shared through their indices, but a raw node is cloned, or a change to
// one row's cell would show in the other. The copy keeps the row number and is not added to rows.
SheetRows::Row SheetRows::copyOf(const Row& r) {
    Row copy = r;
    copy.first = static_cast<quint32>(cells.size());
    for (quint32 i = 0; i < r.count; ++i) {
        Cell c = cells[r.first + i];
        if (c.kind == Kind::Raw)
            c.raw = m_raws.append_copy(raw(c)).internal_object();
        cells.push_back(c);
    }
    return copy;
}

void SheetRows::setText(Cell& c, std::string_view s) {
    if (s == "0" || s == "1") { // a flag's
        c.text = {s == "1" ? 1u : 0u, 1u};
        return;
    }
    c.text = {static_cast<quint32>(m_texts.size()), static_cast<quint32>(s.size())};
    m_texts.append(s);
}

const char* SheetRows::typeName(Type t) {
    return kTypeNames[static_cast<size_t>(t)];
}

const char* SheetRows::typeOf(const Cell& c) const {
    return c.kind == Kind::Raw ? raw(c).attribute("t").value() : typeName(c.type);
}

bool SheetRows::hasV(const Cell& c) const {
    return c.kind == Kind::Raw ? !raw(c).child("v").empty() : c.kind == Kind::Text || c.kind == Kind::Number;
}

bool SheetRows::hasIs(const Cell& c) const {
    return c.kind == Kind::Raw ? !raw(c).child("is").empty() : c.kind == Kind::Inline;
}

QString SheetRows::vText(const Cell& c) const {
    switch (c.kind) {
    case Kind::Raw:
        return QString::fromUtf8(raw(c).child_value("v"));
    case Kind::Text: {
        const std::string_view t = text(c);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    case Kind::Number:
        return formatNumber(c.number);
    default:
        return {};
    }
}

QString SheetRows::isText(const Cell& c) const {
    if (c.kind == Kind::Inline) {
        const std::string_view t = text(c);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    if (c.kind != Kind::Raw)
        return {};
    QString s;
    for (pugi::xml_node n : raw(c).child("is").children()) {
        if (std::strcmp(n.name(), "t") == 0)
            s += QString::fromUtf8(n.child_value());
        else if (std::strcmp(n.name(), "r") == 0)
            s += QString::fromUtf8(n.child("t").child_value());
    }
    return s;
}

// Without a precision to_chars gives the fewest digits that read back as the same double. The
// bounds keep the fixed form short: 0.00001 is written out, while 1e15 gets an exponent.
QString SheetRows::formatNumber(double d) {
    char buf[64];
    const double a = std::fabs(d);
    // Plain decimals where a reader expects them ("500000", not "5e+05").
    const bool plain = a == 0 || (a >= 1e-5 && a < 1e15);
    const auto r = plain ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Compact cells take the row number given here, so they follow a renumbered row. A raw cell is
// printed with the r attribute stored in it, which must be changed separately.
void SheetRows::writeCell(const Cell& c, int row, std::string& out) const {
    if (c.kind == Kind::Raw) {
        StringWriter w(out);
        raw(c).print(w, "", pugi::format_raw, pugi::encoding_utf8);
        return;
    }
    out += "<c r=\"";
    appendRef(out, row, c.col);
    out += '"';
    if (c.hasStyle) {
        out += " s=\"";
        appendInt(out, c.style);
        out += '"';
    }
    if (c.type != Type::None) {
        out += " t=\"";
        out += typeName(c.type);
        out += '"';
    }
    switch (c.kind) {
    case Kind::Empty:
        out += "/>";
        return;
    case Kind::Text:
        out += "><v>";
        appendEscaped(out, text(c), false);
        out += "</v></c>";
        return;
    // The same bounds as in formatNumber, without the detour through QString; change both
    // together, or vText would show another text than the sheet gets.
    case Kind::Number: {
        char buf[64];
        const double a = std::fabs(c.number);
        const bool plain = a == 0 || (a >= 1e-5 && a < 1e15);
        const auto r = plain ? std::to_chars(buf, buf + sizeof buf, c.number, std::chars_format::fixed)
                             : std::to_chars(buf, buf + sizeof buf, c.number);
        out += "><v>";
        out.append(buf, static_cast<size_t>(r.ptr - buf));
        out += "</v></c>";
        return;
    }
    case Kind::Inline:
        out += c.preserve ? "><is><t xml:space=\"preserve\">" : "><is><t>";
        appendEscaped(out, text(c), false);
        out += "</t></is></c>";
        return;
    case Kind::Raw:
        return;
    }
}

void SheetRows::writeRow(const Row& r, std::string& out) const {
    const RowLook& l = look(r);
    out += "<row r=\"";
    appendInt(out, r.r);
    out += '"';
    for (const auto& [name, value] : l.attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }
    if (r.count == 0 && !l.tail) {
        out += "/>";
        return;
    }
    out += '>';
    const Cell* c = cellsOf(r);
    for (quint32 i = 0; i < r.count; ++i)
        writeCell(c[i], r.r, out);
    if (l.tail) {
        StringWriter w(out);
        for (pugi::xml_node n : l.tail.children())
            n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    }
    out += "</row>";
}

SheetWriter::SheetWriter(pugi::xml_document& shell, const SheetRows& rows) : m_rows(rows) {
    // The shell written with a mark where its rows go.
    pugi::xml_node data = shell.child("worksheet").child("sheetData");
    // The attribute lands last in the tag and, with sheetData empty, is followed by "/>", which
    // makes the text searched for. The head then ends inside the open tag, and next adds the
    // ending. Without a sheetData nothing is marked and the search fails into the SheetError.
    pugi::xml_attribute mark = data.append_attribute(kSentinel);
    std::string text;
    StringWriter w(text);
    shell.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    data.remove_attribute(mark);
    const std::string sentinel = std::string(" ") + kSentinel + "=\"\"/>";
    const size_t at = text.find(sentinel);
    if (at == std::string::npos)
        throw SheetError(QStringLiteral("Лист не записан"));
    m_head = text.substr(0, at);
    m_tail = text.substr(at + sentinel.size());
}

// Appends to out and does not clear it; the caller empties it between calls. False means the sheet
// is finished. The head comes first, then rows by 256, and the tail in the same call as the last
// rows.
bool SheetWriter::next(std::string& out) {
    switch (m_stage) {
    case 0:
        out += m_head;
        out += m_rows.rows.empty() ? "/>" : ">";
        m_stage = 1;
        return true;
    case 1:
        // A few hundred rows a piece.
        for (size_t end = std::min(m_rows.rows.size(), m_next + 256); m_next < end; ++m_next)
            m_rows.writeRow(m_rows.rows[m_next], out);
        if (m_next >= m_rows.rows.size()) {
            if (!m_rows.rows.empty())
                out += "</sheetData>";
            out += m_tail;
            m_stage = 2;
        }
        return true;
    default:
        return false;
    }
}

// Costs a full pass of writing, keeping one piece at a time. The result fits a later pass only if
// shell and rows stay unchanged.
qint64 SheetWriter::measure(pugi::xml_document& shell, const SheetRows& rows) {
    qint64 size = 0;
    std::string piece;
    SheetWriter count(shell, rows);
    while (count.next(piece)) {
        size += static_cast<qint64>(piece.size());
        piece.clear();
    }
    return size;
}

QByteArray SheetWriter::whole(pugi::xml_document& shell, const SheetRows& rows) {
    // Measured first: a long sheet's text grown by doubling would hold the old buffer and the new at once.
    QByteArray out;
    out.reserve(measure(shell, rows));
    std::string piece;
    SheetWriter w(shell, rows);
    while (w.next(piece)) {
        out.append(piece.data(), static_cast<qsizetype>(piece.size()));
        piece.clear();
    }
    return out;
}

} // namespace ravel
