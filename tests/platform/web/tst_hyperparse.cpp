/*
 * Runs HTML snippets through THyperParse and compares the tokens it yields with an expected list.
 * dump() flattens a parse into one line, so a row of tokens_data() needs just the input and that
 * line. The charset rows put DecodeHtmlBytes in front of the parser, while the last test leaves
 * reading and decoding to ParseFile. A parser keeps the tokens of earlier parses, so each test
 * function starts with a new one.
 */
#include "platform/data/Error.h"
#include "platform/web/HtmlText.h"
#include "platform/web/THyperParse.h"
#include "tests/support/TestMain.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_hyperparse {

using namespace ravel;

// Tokens in one line: a tag as <NAME {text|name|value}...>, a text as [text].
QString dump(const THyperParse& p) {
    QStringList out;
    for (int i = 0; i < p.GetCount(); ++i) {
        const THtmlInfo& t = p.GetItem(i);
        // Texts keep their brackets even when empty, so an empty text token shows as [] and
        // differs from no token at all.
        if (!t.IsTag) {
            out << QLatin1Char('[') + t.Text + QLatin1Char(']');
            continue;
        }
        QString s = QLatin1Char('<') + t.TagName;
        // The three-string arg() fills its places in one pass, so a %1 inside an attribute is not
        // substituted again.
        for (const THtmlParameter& prm : t.Params)
            s += QStringLiteral(" {%1|%2|%3}").arg(prm.Text, prm.Name, prm.Value);
        out << s + QLatin1Char('>');
    }
    return out.join(QLatin1Char(' '));
}

// Gives the bytes a windows-1251 page would hold, one per Cyrillic letter, where UTF-8 has two.
QByteArray cp1251(const QString& s) {
    QStringEncoder enc("windows-1251");
    return enc.encode(s);
}

class tst_HyperParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokens_data();
    void tokens();
    void secondParseAppends();
    void charsets_data();
    void charsets();
    void parseFileReadsCp1251ByItsMetaTag();
};

void tst_HyperParse::tokens_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cell with quoted attribute") << R"(<TD class="x">12,5</TD>)"
                                                << R"(<TD {class="x"|class|x}> [12,5] </TD>)";
    QTest::newRow("attributes without quotes")
        << "<a href=x.html target=_blank>"
        << "<A {href=x.html|href|x.html} {target=_blank|target|_blank}>";
    // Only double quotes group a value. Here the blank ends the first attribute at title='x, and
    // y' becomes a second one without a value.
    QTest::newRow("single quotes mean nothing") << "<a title='x y'>"
                                                << "<A {title='x|title|'x} {y'|y'|}>";
    QTest::newRow("quoted value with blanks") << R"(<td title="a b" x>)"
                                              << R"(<TD {title="a b"|title|a b} {x|x|}>)";
    QTest::newRow("unclosed tag runs to the end") << "<p>x<td class=a"
                                                  << "<P> [x] <TD {class=a|class|a}>";
    QTest::newRow("stray > splits the text") << "a>b"
                                             << "[a] [b]";
    QTest::newRow("< inside a tag is dropped") << "<a <b>"
                                               << "<A {b|b|}>";
    // Just one leading character is lost: " x" gives x and "!y" gives y.
    QTest::newRow("first blank or ! of a text is dropped") << "<b> x</b><i>!y</i>"
                                                           << "<B> [x] </B> <I> [y] </I>";
    // Dropping that character leaves nothing, yet the token is still made.
    QTest::newRow("a single blank is an empty text") << "<b> </b>"
                                                     << "<B> [] </B>";
    // Carriage return, line feed and tab are removed, not turned into blanks, so 1, 2 and 3 become
    // 123.
    QTest::newRow("line break joins digits") << "<td>1\r\n2\t3</td>"
                                             << "<TD> [123] </TD>";
    // The tag name is !-- and the words of the comment become its parameters; the closing dashes
    // leave no parameter of their own.
    QTest::newRow("comment with blanks") << "<!-- note -->"
                                         << "<!-- {note||}>";
    QTest::newRow("comment without blanks") << "<!--note-->x"
                                            << "<!-- {note||}> [x]";
    QTest::newRow("doctype") << "<!DOCTYPE html>"
                             << "<!DOCTYPE {html|html|}>";
    // Decoding &amp; gives &lt;, which must not be scanned again, or the text would end as a bare
    // <.
    QTest::newRow("amp then lt decodes once") << "<p>&amp;lt;"
                                              << "<P> [&lt;]";
    // The comparison is exact, so both references must give an ordinary blank, not the character
    // U+00A0.
    QTest::newRow("nbsp and 160 are blanks") << "<p>1&nbsp;2&#160;3"
                                             << "<P> [1 2 3]";
    // Hex 41 is 4 * 16 + 1 = 65, the letter A. The x may be of either case.
    QTest::newRow("hex 41 is A") << "<p>&#x41;&#X42;"
                                 << "<P> [AB]";
    QTest::newRow("long hex and long decimal stay") << "<p>&#x123;&#1234;"
                                                    << "<P> [&#x123;&#1234;]";
    QTest::newRow("capital names stay") << "<p>&AMP;&Amp;"
                                        << "<P> [&AMP;&Amp;]";
    QTest::newRow("amp with blank stays") << "<p>a&amp b"
                                          << "<P> [a&amp b]";
    // A blank can end a numeric reference in place of the semicolon and is used up: 38 is &, so
    // a&b. A named reference, as in the row above, is left alone.
    QTest::newRow("numeric with blank eats the blank") << "<p>a&#38 b"
                                                       << "<P> [a&b]";
    QTest::newRow("no digits stays") << "<p>&#;&#x;"
                                     << "<P> [&#;&#x;]";
    // The second & abandons the unfinished &am, which stays as text, and &amp; is then decoded by
    // itself.
    QTest::newRow("amp inside a reference starts a new one") << "<p>&am&amp;"
                                                             << "<P> [&am&]";
    QTest::newRow("unterminated at the end stays") << "<p>x&#65"
                                                   << "<P> [x&#65]";
    QTest::newRow("Latin-1 names") << "<p>&copy;&eacute;&yuml;" << QStringLiteral("<P> [©éÿ]");
    // Code 9 is a tab. Written as a reference it gives a blank, while a raw tab in the text is
    // removed.
    QTest::newRow("control codes read as blank") << "<p>a&#9;b"
                                                 << "<P> [a b]";
    // Usual number conversions accept a sign, so this row holds the parser to digits alone.
    QTest::newRow("signs are not digits") << "<p>&#-5;&#+5;"
                                          << "<P> [&#-5;&#+5;]";
    QTest::newRow("Cyrillic text") << QStringLiteral("<td>Доллар&nbsp;США</td>")
                                   << QStringLiteral("<TD> [Доллар США] </TD>");
    QTest::newRow("empty input") << ""
                                 << "";
    // The input ends before any name, which still makes a tag, with an empty name.
    QTest::newRow("lone <") << "<"
                            << "<>";
}

void tst_HyperParse::tokens() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    THyperParse p;
    p.ParseText(html);
    QCOMPARE(dump(p), expected);
}

// ParseText does not clear the list, so a caller that wants one page's tokens needs a new parser.
void tst_HyperParse::secondParseAppends() {
    THyperParse p;
    p.ParseText("<a>");
    p.ParseText("<b>");
    QCOMPARE(dump(p), QStringLiteral("<A> <B>"));
}

void tst_HyperParse::charsets_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("contentType");

    const QString text = QStringLiteral("<td>Евро</td>");
    QTest::newRow("cp1251 by meta http-equiv")
        << QByteArray(R"(<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">)") +
               cp1251(text)
        << QByteArray();
    QTest::newRow("cp1251 by meta charset")
        << QByteArray(R"(<meta charset="cp1251">)") + cp1251(text) << QByteArray();
    QTest::newRow("utf-8 by meta") << QByteArray(R"(<meta charset="utf-8">)") + text.toUtf8() << QByteArray();
    QTest::newRow("no meta, valid utf-8") << text.toUtf8() << QByteArray();
    // With no charset named, the bytes decide: Ев is C5 E2 in windows-1251, and E2 cannot follow
    // C5 in UTF-8.
    QTest::newRow("no meta, cp1251 bytes") << cp1251(text) << QByteArray();
    // The bytes are windows-1251 although the tag says utf-8, so the text comes out right only if
    // the header is followed.
    QTest::newRow("header wins over meta") << QByteArray(R"(<meta charset="utf-8">)") + cp1251(text)
                                           << QByteArray("text/html; charset=windows-1251");
}

void tst_HyperParse::charsets() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, contentType);
    THyperParse p;
    p.ParseText(DecodeHtmlBytes(bytes, contentType));
    // A meta tag gives a token of its own ahead of the cell, so only the end of the line is
    // compared.
    QVERIFY(dump(p).endsWith(QStringLiteral("<TD> [Евро] </TD>")));
}

void tst_HyperParse::parseFileReadsCp1251ByItsMetaTag() {
    QTemporaryDir dir;
    QFile f(dir.filePath("page.html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The line break before the closing tag also checks that it is dropped from the text: the
    // expected cell is just the word.
    f.write(R"(<meta charset="windows-1251">)" + cp1251(QStringLiteral("<td>Рубль\r\n</td>")));
    // Closing writes out the buffered bytes before the parser opens the file by name.
    f.close();
    THyperParse p;
    p.FileName = f.fileName();
    p.ParseFile();
    QVERIFY(dump(p).endsWith(QStringLiteral("<TD> [Рубль] </TD>")));

    // A file that cannot be opened must raise an Error, not pass for a page without tokens.
    p.FileName = dir.filePath("missing.html");
    QVERIFY_THROWS_EXCEPTION(ravel::Error, p.ParseFile());
}

RAVEL_TEST_GUILESS_MAIN(tst_HyperParse)

} // namespace tst_hyperparse

#include "tst_hyperparse.moc"
