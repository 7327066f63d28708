/*
 * Turns a source's address template into a page and the page into a grid of cell texts.
 * BuildRateURL puts the date into the template, DownloadPage fetches the address under the user's
 * settings, and ExtractTable cuts one numbered table out of the tokens. The overloads that take
 * page lines join and parse them, then hand over to the token versions. No state is kept between
 * calls.
 */
#include "catalogs/currencies/model/RateSources.h"

#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/web/THyperParse.h"

using namespace ravel;

namespace {

QString tagName(const THtmlInfo& t) {
    return t.TagName.trimmed().toUpper();
}

// The longest token of a group written in the template, replaced at its first occurrence by the last
// digits of the number.
void replaceGroup(QString& text, QChar letter, int maxLen, const QString& digits) {
    // Longest first, because "*yy" is also the beginning of "*yyyy". For 2024 the token "*yyyy"
    // becomes "2024" and "*yy" becomes "24"; the return leaves any further token of the group as
    // it is.
    for (int len = maxLen; len >= 1; --len) {
        const QString token = QLatin1Char('*') + QString(len, letter);
        const int at = text.indexOf(token);
        if (at >= 0) {
            text.replace(at, token.size(), digits.right(len));
            return;
        }
    }
}

} // namespace

QString BuildRateURL(const QString& urlTemplate, const QDate& date) {
    // Lower-casing lets a template written with "*YYYY" match the lower-case tokens below.
    QString url = urlTemplate.toLower();
    replaceGroup(url, QLatin1Char('y'), 4, QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
    replaceGroup(url, QLatin1Char('m'), 2, QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
    replaceGroup(url, QLatin1Char('d'), 2, QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    return url;
}

DownloadOptions RateDownloadOptions() {
    DownloadOptions o;
    try {
        RegistryKey key;
        if (key.openKey(RegKeyPath() + QLatin1Char('\\') + RegRateSourcesKey, false)) {
            o.localFolder = key.readString(RegRateLocalFolder);
            // The default time-out is passed as the fallback for a value that is not there.
            o.receiveTimeoutMs = static_cast<int>(key.readInteger(RegRateTimeoutMs, o.receiveTimeoutMs));
        }
    } catch (const Error&) {
        // A damaged setting leaves the safe defaults: no local pages.
    }
    return o;
}

bool DownloadPage(const QString& address, QStringList& page, QString* reason) {
    return PageDownloader::download(address, page, RateDownloadOptions(), reason);
}

TTableGrid ExtractTable(int tableNumber, const THyperParse& tokens) {
    // The first pass finds the table's bounds and counts its rows and the cells of its first row;
    // the second pass fills a grid of that size.
    int seen = 0, rows = 0, firstCells = 0, cells = 0;
    bool inRow = false, firstRow = true;
    int start = -1, end = -1;
    for (int i = 0; i < tokens.GetCount(); ++i) {
        const THtmlInfo& t = tokens.GetItem(i);
        if (!t.IsTag)
            continue;
        const QString name = tagName(t);
        // This test must stay ahead of the counting below. With table 2 nested in table 1, asking
        // for 1 ends here, while asking for 2 works because seen is still 1 when the inner table
        // starts.
        if (name == QLatin1String("TABLE") && seen == tableNumber)
            return std::nullopt; // a table nested in the one asked for
        if (name == QLatin1String("TR") && seen == tableNumber) {
            inRow = true;
            cells = 0;
            ++rows;
        } else if (name == QLatin1String("/TR") && inRow) {
            // Rows must be as wide as the first one, so a table with merged cells that shorten a
            // row is refused rather than read with shifted columns.
            if (!firstRow && cells != firstCells)
                return std::nullopt;
            inRow = false;
            firstRow = false;
        } else if (name == QLatin1String("TD") && inRow) {
            ++cells;
            if (firstRow)
                ++firstCells;
        } else if (name == QLatin1String("TABLE")) {
            ++seen;
            if (seen == tableNumber)
                start = i;
        } else if (name == QLatin1String("/TABLE") && seen == tableNumber) {
            end = i;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    QVector<QStringList> grid(rows, QStringList(firstCells, QString()));
    if (end < 0)
        return grid;
    int row = -1, col = -1;
    bool open = false;
    for (int i = start; i <= end; ++i) {
        const THtmlInfo& t = tokens.GetItem(i);
        if (t.IsTag) {
            const QString name = tagName(t);
            if (name == QLatin1String("TR")) {
                ++row;
                col = -1;
            } else if (name == QLatin1String("TD")) {
                ++col;
                open = true;
            } else if (name == QLatin1String("/TD")) {
                open = false;
            }
            continue;
        }
        if (!open)
            continue;
        // A row without its end tag escapes the width check of the first pass, so surplus cells
        // with text, or text ahead of a row's first cell, are caught here before indexing.
        if (row < 0 || row >= rows || col < 0 || col >= firstCells)
            return std::nullopt;
        // Appended because inline tags split a cell into several texts: "10 " followed by a bold
        // "000" gives "10000", each piece being trimmed first.
        grid[row][col] += t.Text.trimmed();
    }
    return grid;
}

TTableGrid ExtractTable(int tableNumber, const QStringList& page) {
    THyperParse tokens;
    tokens.ParseText(page.join(QLatin1Char('\n')));
    return ExtractTable(tableNumber, tokens);
}

int CountTables(const THyperParse& tokens) {
    int n = 0;
    for (int i = 0; i < tokens.GetCount(); ++i) {
        const THtmlInfo& t = tokens.GetItem(i);
        // Start tags are counted just as ExtractTable numbers them, so the result is also the
        // highest table number that exists on the page.
        if (t.IsTag && tagName(t) == QLatin1String("TABLE"))
            ++n;
    }
    return n;
}

int CountTables(const QStringList& page) {
    THyperParse tokens;
    tokens.ParseText(page.join(QLatin1Char('\n')));
    return CountTables(tokens);
}
