/*
 * Splits HTML into a flat token list and decodes the character references in its text. ParseText
 * scans one character at a time, building a single open token, and hands it to finish, which
 * parses a tag through readTag or decodes text through DecodeText before storing it in m_items.
 * ParseFile only loads a file and evens out its line breaks before taking the same path. Tokens
 * are appended, so a second parse on the same object continues the list unless Clear is called
 * first.
 */
#include "platform/web/THyperParse.h"

#include "platform/data/Error.h"
#include "platform/data/FileErrorText.h"
#include "platform/web/HtmlText.h"

#include <QFile>
#include <QRegularExpression>

namespace ravel {

namespace {

// Latin-1 entity names for the codes 160 to 255, in code order.
const char* const Latin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedReference {
    QString name;        // with "&" and ";"
    QString replacement; // the numeric reference of its code
};

// Built once, on the first call. Names map to numeric references rather than characters, so
// DecodeText has a single place that turns codes into text.
const QList<NamedReference>& namedReferences() {
    static const QList<NamedReference> table = [] {
        QList<NamedReference> t;
        auto add = [&t](const QString& name, int code) {
            t.append({QLatin1Char('&') + name + QLatin1Char(';'), QStringLiteral("&#%1;").arg(code)});
        };
        add(QStringLiteral("quot"), 34);
        add(QStringLiteral("amp"), 38);
        add(QStringLiteral("lt"), 60);
        add(QStringLiteral("gt"), 62);
        // The position in Latin1Names gives the code: "copy" is at index 9, so it becomes
        // "&#169;". Inserting or reordering names would shift the codes after them.
        for (int i = 0; i < 96; ++i)
            add(QLatin1String(Latin1Names[i]), 160 + i);
        return t;
    }();
    return table;
}

// Digits only, no sign or blanks: "&#+5;" and "&# 5;" are not references.
bool readCode(const QString& digits, int base, int* code) {
    if (digits.isEmpty())
        return false;
    // Checked by hand because toInt alone would accept a sign and surrounding blanks.
    for (QChar c : digits) {
        const bool ok =
            base == 10 ? c.isDigit() && c.unicode() < 128
                       : (c.unicode() < 128 && QByteArray("0123456789abcdefABCDEF").contains(c.toLatin1()));
        if (!ok)
            return false;
    }
    bool ok = false;
    *code = digits.toInt(&ok, base);
    return ok;
}

// Controls and the no-break space read as a blank, so that numbers with grouping spaces stay readable.
// Codes above 255 (decimal 256..999) are taken as Unicode code points; surrogates stay undecoded.
bool mapCode(int code, QChar* out) {
    // "1&#160;234" therefore reads as "1 234" with an ordinary space.
    if (code < 32 || code == 160) {
        *out = QLatin1Char(' ');
        return true;
    }
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    *out = QChar(code);
    return true;
}

// One word of a tag from pos: spaces skipped (never the last character), then up to "=" or a space; an
// "=" takes the value along, a double-quoted one up to its closing quote.
QString readWord(const QString& s, int& pos) {
    const int n = s.size();
    // A trailing space is left in place and yields an empty word, which readTag takes as the end
    // of the tag.
    while (pos < n - 1 && s.at(pos) == QLatin1Char(' '))
        ++pos;
    QString word;
    while (pos < n && s.at(pos) != QLatin1Char('=') && s.at(pos) != QLatin1Char(' '))
        word += s.at(pos++);
    if (pos < n && s.at(pos) == QLatin1Char('=')) {
        word += s.at(pos++);
        if (pos < n && s.at(pos) == QLatin1Char('"')) {
            word += s.at(pos++);
            // Spaces and further "=" belong to the quoted value; without a closing quote it runs
            // to the end of the tag.
            while (pos < n) {
                const QChar c = s.at(pos++);
                word += c;
                if (c == QLatin1Char('"'))
                    break;
            }
        } else {
            while (pos < n && s.at(pos) != QLatin1Char(' '))
                word += s.at(pos++);
        }
    }
    return word;
}

} // namespace

THyperParse::THyperParse() = default;
THyperParse::~THyperParse() = default;

void THyperParse::ParseText(const QString& text) {
    // While inTag is true, current holds the open tag; outside a tag it is a text run or null.
    bool inTag = false;
    std::unique_ptr<THtmlInfo> current;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('<')) {
            // A "<" inside an open tag is dropped and the tag goes on: "<a<b>" gives one tag with
            // the text "ab".
            if (!inTag) {
                finish(current);
                current = std::make_unique<THtmlInfo>(true);
                inTag = true;
            }
            continue;
        }
        if (ch == QLatin1Char('>')) {
            finish(current);
            inTag = false;
            continue;
        }
        const ushort code = ch.unicode();
        // A leading space opens the token but is not stored, so "<td> </td>" has an empty text
        // token between its tags. CR and LF lie below 21 and open none.
        if (!current && code >= 21 && !inTag) {
            current = std::make_unique<THtmlInfo>(false);
            if (code > 33)
                current->Text += ch;
            continue;
        }
        if (code >= 32 && current)
            current->Text += ch;
    }
    // Must come before finish, which moves the token into the list and leaves current null.
    if (inTag && current)
        current->Unclosed = true;
    finish(current);
}

void THyperParse::ParseFile() {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Не удалось открыть файл «%1»: %2").arg(FileName, fileErrorText(file, false)));
    const QString text = DecodeHtmlBytes(file.readAll());
    // CR LF stands first in the pattern so that a pair counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    ParseText(text.split(lineBreak).join(QStringLiteral("\r\n")));
}

// Takes ownership and leaves token null, which ParseText relies on to start the next one; a null
// token is ignored, so callers need not check. Only text is decoded: references in attribute
// values stay as written.
void THyperParse::finish(std::unique_ptr<THtmlInfo>& token) {
    if (!token)
        return;
    if (token->IsTag)
        readTag(*token);
    else
        token->Text = DecodeText(token->Text);
    m_items.push_back(std::move(token));
}

void THyperParse::readTag(THtmlInfo& tag) {
    const QString& s = tag.Text;
    int pos = 0;
    const QString name = readWord(s, pos);
    if (name.startsWith(QLatin1String("!--"))) {
        tag.TagName = QStringLiteral("!--");
        int from = 3;
        while (from < s.size() && s.at(from) == QLatin1Char(' '))
            ++from;
        QString body = s.mid(from);
        // Strips the closing dashes: "!-- rates --" gives the body "rates --", then "rates -"
        // here, and the loop trims it to "rates".
        body.chop(1);
        while (!body.trimmed().isEmpty() &&
               (body.endsWith(QLatin1Char(' ')) || body.endsWith(QLatin1Char('-'))))
            body.chop(1);
        tag.Params.append({body, {}, {}});
        return;
    }
    tag.TagName = name.toUpper();
    while (pos < s.size()) {
        const QString word = readWord(s, pos);
        // readWord does not advance on a lone trailing space, so without this exit the loop would
        // never end.
        if (word.isEmpty())
            break;
        THtmlParameter p;
        p.Text = word;
        // Split at the first "=" only: href="a?x=1" gives the name href and the value a?x=1. A
        // word without "=" is all name, with an empty value.
        const int eq = word.indexOf(QLatin1Char('='));
        p.Name = eq < 0 ? word : word.left(eq);
        if (eq >= 0)
            p.Value = word.mid(eq + 1).remove(QLatin1Char('"'));
        tag.Params.append(p);
    }
}

// Works in place: i is the scan position and j the end of the reference being tried, just past its
// terminator.
QString THyperParse::DecodeText(const QString& text) {
    QString s = text;
    int i = 0;
    while (i < s.size()) {
        if (s.at(i) != QLatin1Char('&')) {
            ++i;
            continue;
        }
        int j = i + 1;
        bool terminated = false;
        while (j < s.size()) {
            const QChar c = s.at(j);
            // j stays on this "&", so in "&a&lt;" the scan resumes there and still decodes the
            // second reference.
            if (c == QLatin1Char('&'))
                break;
            ++j;
            // A space ends a reference too and is replaced with it: "&#65 b" becomes "Ab". Named
            // references match only with ";".
            if (c == QLatin1Char(';') || c == QLatin1Char(' ')) {
                terminated = true;
                break;
            }
        }
        if (!terminated) {
            // Cut short by another "&" or by the end: left as written.
            i = j;
            continue;
        }
        const QString ref = s.mid(i, j - i);
        if (ref.size() > 2 && ref.at(1) == QLatin1Char('#')) {
            const QString inner = ref.mid(2, ref.size() - 3);
            const bool hex = inner.startsWith(QLatin1Char('x')) || inner.startsWith(QLatin1Char('X'));
            int code = 0;
            QChar ch;
            // The limit of three counts the "x": "&#x41;" becomes "A", while "&#8364;" stays as
            // written.
            if (inner.size() <= 3 && readCode(hex ? inner.mid(1) : inner, hex ? 16 : 10, &code) &&
                mapCode(code, &ch)) {
                s.replace(i, ref.size(), ch);
                // Steps past the decoded character so that it is not read again: "&amp;lt;" ends
                // as "&lt;", not "<".
                ++i;
            } else {
                i = j;
            }
            continue;
        }
        bool matched = false;
        for (const NamedReference& r : namedReferences()) {
            if (r.name == ref) {
                // i stays put, so the next pass decodes the numeric reference just inserted.
                s.replace(i, ref.size(), r.replacement);
                matched = true;
                break;
            }
        }
        if (!matched)
            ++i;
    }
    return s;
}

} // namespace ravel
