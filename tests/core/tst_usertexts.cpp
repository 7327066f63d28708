#include "tests/support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace tst_usertexts {

// Every text the program shows (messages, captions, titles, column headings, the server's refusals) is a
// string literal of its sources: the Russian ones are collected from there and read for English words.
// Latin letters are allowed where they are names, not words: the allow-list below, codes in capitals,
// identifiers (with a digit, an underscore or a capital inside), file masks, options and markup.

struct Literal {
    QString file;
    int line = 0;
    QString text;
    QString before; // the source just before the literal, on its line and the one above
};

bool isCyrillic(QChar c) {
    return (c >= u'А' && c <= u'я') || c == u'Ё' || c == u'ё';
}

bool hasCyrillic(const QString& s) {
    return std::any_of(s.begin(), s.end(), isCyrillic);
}

// The string literals of a C++ source, comments left out; raw literals whole, escapes as written.
QList<Literal> literalsOf(const QString& file, const QString& src) {
    QList<Literal> out;
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype prevLineStart = 0;
    const auto advanceLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (src.at(k) == u'\n') {
                ++line;
                prevLineStart = lineStart;
                lineStart = k + 1;
            }
    };
    qsizetype i = 0;
    const qsizetype n = src.size();
    while (i < n) {
        const QChar c = src.at(i);
        if (c == u'/' && i + 1 < n && src.at(i + 1) == u'/') {
            const qsizetype end = src.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            continue;
        }
        if (c == u'/' && i + 1 < n && src.at(i + 1) == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype to = end < 0 ? n : end + 2;
            advanceLines(i, to);
            i = to;
            continue;
        }
        if (c == u'\'') { // a character literal: '"' is no string
            qsizetype j = i + 1;
            while (j < n && src.at(j) != u'\'' && src.at(j) != u'\n')
                j += src.at(j) == u'\\' ? 2 : 1;
            i = j + 1;
            continue;
        }
        if (c == u'"') {
            const bool raw = i > 0 && src.at(i - 1) == u'R';
            Literal lit;
            lit.file = file;
            lit.line = line;
            lit.before = src.mid(prevLineStart, i - prevLineStart);
            qsizetype j = i + 1;
            if (raw) {
                const qsizetype open = src.indexOf(u'(', j);
                const QString close = u')' + src.mid(j, open - j) + u'"';
                const qsizetype end = src.indexOf(close, open);
                lit.text = src.mid(open + 1, end - open - 1);
                j = end + close.size();
            } else {
                while (j < n && src.at(j) != u'"' && src.at(j) != u'\n')
                    j += src.at(j) == u'\\' ? 2 : 1;
                lit.text = src.mid(i + 1, j - i - 1);
                ++j;
            }
            advanceLines(i, qMin(j, n));
            out << lit;
            i = j;
            continue;
        }
        if (c == u'\n')
            advanceLines(i, i + 1);
        ++i;
    }
    return out;
}

// Query texts: their keywords and column names are no words of a message.
bool isQueryText(const QString& text) {
    static const QRegularExpression sql(
        QStringLiteral("\\b(SELECT|INSERT|UPDATE|DELETE|WHERE|WHEN|THEN|VALUES|UNION|FROM|SET|LIKE)\\b"));
    return sql.match(text).hasMatch();
}

// Names a Russian text may hold in Latin letters.
const QStringList AllowedNames{
    QStringLiteral("Excel"),   QStringLiteral("Ravel"), QStringLiteral("html"), QStringLiteral("xlsx"),
    QStringLiteral("windows"), // the code page "windows-1251"
    QStringLiteral("http"),    QStringLiteral("https"),
};

// Texts kept letter for letter as the files or layouts they match spell them: a Latin "C" in a column
// title that stored layouts name, and the marks a bank file is recognised by.
const QStringList KeptAsSpelled{
    QStringLiteral("Зачтено|Cумма"),
    QStringLiteral("Зачтено|C\\u0443\\u043c\\u043c\\u0430"),
    QStringLiteral("с/вyy"),
};

// The English words of a Russian text, and Latin letters written inside Russian words; empty when it
// holds none.
QStringList englishIn(const QString& literal) {
    if (KeptAsSpelled.contains(literal))
        return {};
    QString s = literal;
    static const QRegularExpression escapes(QStringLiteral("\\\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]+|.)"));
    static const QRegularExpression markup(QStringLiteral("<[^<>]*>"));
    static const QRegularExpression masks(QStringLiteral("\\*\\.[A-Za-z0-9*]+"));
    static const QRegularExpression options(QStringLiteral("--[a-z][a-z-]*"));
    static const QRegularExpression formats(
        QStringLiteral("\\b(d{1,4}|m{1,4}|M{1,4}|y{2,4}|h{1,2}|n{1,2}|s{1,2})\\b"));
    s.replace(escapes, QStringLiteral(" "));
    s.replace(markup, QStringLiteral(" "));
    s.replace(masks, QStringLiteral(" "));
    s.replace(options, QStringLiteral(" "));
    s.replace(QStringLiteral("e-mail"), QStringLiteral(" "));
    s.replace(formats, QStringLiteral(" "));
    QStringList found;
    static const QRegularExpression token(QStringLiteral("[A-Za-z][A-Za-z0-9_]*"));
    for (auto it = token.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString word = m.captured();
        const qsizetype at = m.capturedStart();
        const qsizetype end = m.capturedEnd();
        const bool touchesRussian =
            (at > 0 && isCyrillic(s.at(at - 1))) || (end < s.size() && isCyrillic(s.at(end)));
        if (touchesRussian) {
            found << word;
            continue;
        }
        const bool identifier = word.contains(u'_') ||
                                std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }) ||
                                (at > 0 && (s.at(at - 1) == u'@' || s.at(at - 1) == u'%'));
        const bool capitalInside =
            std::any_of(word.begin() + 1, word.end(), [](QChar c) { return c.isUpper(); });
        if (word.size() < 2 || identifier || capitalInside || AllowedNames.contains(word))
            continue;
        found << word;
    }
    return found;
}

// The sources of the client and the server: every folder but the tests, benchmarks and tools.
QStringList sourceFiles() {
    const QDir root(QStringLiteral(RAVEL_TEST_DATA "/../../.."));
    static const QStringList notShipped{
        QStringLiteral("tests"), QStringLiteral("bench"),   QStringLiteral("fuzz"), QStringLiteral("build"),
        QStringLiteral("docs"),  QStringLiteral("scripts"), QStringLiteral("cmake")};
    QStringList files;
    for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (notShipped.contains(top) || top.startsWith(u'.'))
            continue;
        QDirIterator it(root.filePath(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

QString readSource(const QString& relative) {
    QFile f(QStringLiteral(RAVEL_TEST_DATA "/../../../") + relative);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// What the client throws reaches the user in a message box; these report the program's own faults (a
// field or cell that code asked for and is not there), never what a user typed or chose.
const QStringList ProgramFaults{
    QStringLiteral("The record has no field"),
    QStringLiteral("A packed record"),
    QStringLiteral("Field \\\"%1\\\" at offset"),
    QStringLiteral("Variant type"),
    QStringLiteral("Text length"),
    QStringLiteral("Cell %1:%2 is outside"),
    QStringLiteral("Row %1 is outside"),
    QStringLiteral("A column"),
    QStringLiteral("Invalid filter expression"),
    QStringLiteral("Cell outside the sheet"),
    QStringLiteral("No sheet number"),
    QStringLiteral("No format number"),
    QStringLiteral("Empty merge range"),
    QStringLiteral("Invalid sheet name"),
    QStringLiteral("Invalid data type"),
    QStringLiteral("Failed to set data"),
};

class tst_UserTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readerFindsEnglish_data();
    void readerFindsEnglish();
    void russianTextsHoldNoEnglish();
    void clientErrorsAreRussian();
};

void tst_UserTexts::readerFindsEnglish_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QStringList>("english");
    QTest::newRow("English reason") << QStringLiteral("Ошибка чтения файла: Not a dataset file")
                                    << QStringList{"Not", "dataset", "file"};
    QTest::newRow("Latin letter in a word") << QStringLiteral("Итоговая Cумма") << QStringList{"C"};
    QTest::newRow("names and codes") << QStringLiteral("Экспорт в Excel, код ISO, отпечаток SHA-256")
                                     << QStringList{};
    QTest::newRow("file masks") << QStringLiteral("Файлы экспорта (*.ads);;Все файлы (*.*)") << QStringList{};
    QTest::newRow("identifiers") << QStringLiteral("Параметр «@TreeSQL» задан для dsGoodsRez и id_user")
                                 << QStringList{};
    QTest::newRow("escapes and markup") << QStringLiteral("<b>Итого</b>\\r\\nВсего: %1") << QStringList{};
    QTest::newRow("date format") << QStringLiteral("dd mmmm yyyy г.") << QStringList{};
}

// Would catch a reader that passes English ("a" is one letter and no word of its own here) or flags names.
void tst_UserTexts::readerFindsEnglish() {
    QFETCH(QString, literal);
    QFETCH(QStringList, english);
    QCOMPARE(englishIn(literal), english);
    const QList<Literal> lits =
        literalsOf(QStringLiteral("x.cpp"), QStringLiteral("// \"Not me\"\nauto a = '\"'; f(\"") + literal +
                                                QStringLiteral("\"); /* \"nor me\" */"));
    QCOMPARE(lits.size(), 1);
    QCOMPARE(lits.first().text, literal);
}

// Would catch English words in a text the program shows in Russian, and Latin letters that look Russian.
void tst_UserTexts::russianTextsHoldNoEnglish() {
    const QStringList files = sourceFiles();
    QVERIFY2(files.size() > 500, qPrintable(QString::number(files.size())));
    QStringList problems;
    for (const QString& file : files) {
        // The demo rows are data a user typed, not texts of the program.
        if (file.startsWith(QLatin1String("server/db/demo/")))
            continue;
        for (const Literal& lit : literalsOf(file, readSource(file))) {
            if (!hasCyrillic(lit.text) || isQueryText(lit.text))
                continue;
            if (const QStringList english = englishIn(lit.text); !english.isEmpty())
                problems << QStringLiteral("%1:%2: \"%3\": %4")
                                .arg(file)
                                .arg(lit.line)
                                .arg(lit.text, english.join(QStringLiteral(", ")));
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// Would catch an English text thrown by the client ("Not a dataset file") that a message box then shows.
void tst_UserTexts::clientErrorsAreRussian() {
    static const QRegularExpression thrown(QStringLiteral("throw\\s+[\\w:]*(Error|Fault)\\s*\\(\\s*$"));
    QStringList problems;
    int seen = 0;
    for (const QString& file : sourceFiles()) {
        if (file.startsWith(QLatin1String("server/")))
            continue;
        for (const Literal& lit : literalsOf(file, readSource(file))) {
            QString before = lit.before;
            before.remove(
                QRegularExpression(QStringLiteral("(QStringLiteral|QLatin1String|u)\\s*\\(?\\s*$")));
            if (!thrown.match(before).hasMatch())
                continue;
            ++seen;
            static const QRegularExpression letters(QStringLiteral("[A-Za-zА-Яа-яЁё]"));
            if (hasCyrillic(lit.text) || !letters.match(lit.text).hasMatch())
                continue;
            if (std::any_of(ProgramFaults.begin(), ProgramFaults.end(),
                            [&](const QString& fault) { return lit.text.startsWith(fault); }))
                continue;
            problems << QStringLiteral("%1:%2: \"%3\"").arg(file).arg(lit.line).arg(lit.text);
        }
    }
    QVERIFY2(seen > 50, qPrintable(QString::number(seen))); // the reader still finds what is thrown
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

RAVEL_TEST_GUILESS_MAIN(tst_UserTexts)

} // namespace tst_usertexts

#include "tst_usertexts.moc"
