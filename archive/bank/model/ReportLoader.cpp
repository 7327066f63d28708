/*
 * Turns the rows of a parsed warehouse report into operations on the server. load() picks a walker
 * by report kind; the walker goes down the table once, carrying the last group, warehouse, period
 * or date seen into the detail rows below it. Kept rows go through send() into a batch that
 * flush() packs, sends and matches with the answers by position. The session is opened at the
 * first kept row, and everything runs in one transaction, committed after the last flush(), so an
 * exception on the way skips the commit.
 */
#include "archive/bank/model/ReportLoader.h"

#include "archive/bank/readers/ReportTable.h"
#include "archive/bank/readers/StatementReader.h"
#include "common/ImportPacks.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Error.h"
#include "platform/data/NumberParser.h"
#include "platform/data/RowPack.h"
#include "platform/net/ServerConnection.h"

#include <cmath>
#include <optional>

using namespace ravel;

namespace {

// Replaces the first line break alone; later ones stay. A "\r\n" pair becomes one blank, not two:
// "a\r\nb" gives "a b".
QString firstBreakToBlank(QString s) {
    const qsizetype cr = s.indexOf(u'\n');
    if (cr >= 0) {
        if (cr > 0 && s.at(cr - 1) == u'\r')
            s.replace(cr - 1, 2, QStringLiteral(" "));
        else
            s[cr] = u' ';
    }
    return s;
}

// Puts back the blank lost between the two words, as the text goes into the session's caption. The
// 7 is the length of the joined word.
QString periodText(const QString& s) {
    QString t = s;
    const qsizetype at = t.indexOf(QStringLiteral("Периодс"));
    if (at >= 0)
        t.replace(at, 7, QStringLiteral("Период с"));
    return t;
}

// The inside of the last parenthesised part of a code such as "12 (ab) (34)".
QString extractLastParen(QString code) {
    // Each pass cuts through the next " (" and drops the first closing parenthesis, so the text
    // shrinks until no " (" is left. "12 (ab) (34)" becomes "ab (34)", then "34"; a text without "
    // (" comes back unchanged.
    for (qsizetype p = code.indexOf(QStringLiteral(" (")); p >= 0; p = code.indexOf(QStringLiteral(" ("))) {
        code = code.mid(p + 2);
        const qsizetype close = code.indexOf(u')');
        if (close >= 0)
            code.remove(close, 1);
        code = code.trimmed();
    }
    return code;
}

} // namespace

// The price is per unit. The amount keeps its sign, so a negative revision row lowers the totals:
// amount -2 at price 50 adds -100 to the sum.
void ReportLoader::Totals::add(const QString& text, double amount, double price) {
    if (text.toUpper().contains(QStringLiteral("КУХНЯ"))) {
        kitchenAmount += amount;
        kitchenSum += amount * price;
    } else {
        otherAmount += amount;
        otherSum += amount * price;
    }
}

// The server and the table are held by reference and must outlive the loader; the business is
// copied.
ReportLoader::ReportLoader(ServerConnection& server, const ReportTable& table, const Value& business, int modeFlag)
    : m_server(server), m_table(table), m_business(business), m_mode(modeFlag) {}

void ReportLoader::splitNameAndCode(const QString& text, QString& name, QString& code) {
    // Positions here count from 1, so 0 can mean "not found". For "Сок (1 л) (34)" p is 4 at
    // first; the next parenthesis is the 6th character of the rest, which moves p to 10. The name
    // is then "Сок (1 л)" and the code "34". With one parenthesised part p stays, and "Хлеб (12)"
    // gives "Хлеб" and "12".
    qsizetype p = text.indexOf(QStringLiteral(" (")) + 1; // from 1, 0 when none
    if (p > 0) {
        const QString rest = text.mid(p + 1, 1000);
        const qsizetype inner = rest.indexOf(u'(') + 1;
        if (inner > 0)
            p += inner;
        name = text.left(p - 1).trimmed();
        QString c = text.mid(p + 1, 1000);
        const qsizetype close = c.indexOf(u')');
        if (close >= 0)
            c.remove(close, 1);
        code = extractLastParen(c.trimmed());
    }
    name = firstBreakToBlank(name);
    code = firstBreakToBlank(code);
}

// Used when the server refused a row without giving a text of its own. An answer of 0 also counts
// as a refusal and gets the default wording.
QString ReportLoader::refusalText(int answer) {
    switch (answer) {
    case -1:
        return QStringLiteral("товар не найден в справочнике");
    case -2:
        return QStringLiteral("склад не найден в справочнике");
    case -3:
        return QStringLiteral("контрагент не найден в справочнике");
    case -4:
        return QStringLiteral("количество не число");
    case -5:
        return QStringLiteral("операция не записана");
    case -10:
        return QStringLiteral("сеанс загрузки не принадлежит бизнесу");
    default:
        return QStringLiteral("сервер отказал (код %1)").arg(answer);
    }
}

// A blank cell counts as 0, while any other text that is not a number ends the load. The message
// takes the column letter from the last character of the field name, so "Col_M" is shown as M.
double ReportLoader::number(int row, const QString& field) const {
    const QString text = m_table.cell(row, field).trimmed();
    if (text.isEmpty())
        return 0;
    double v = 0;
    if (NumberParser().readDouble(text, &v) != NumberParser::Status::Number)
        throw Error(QStringLiteral("Строка %1 отчёта, столбец %2: «%3» не число.")
                        .arg(m_table.recNo(row))
                        .arg(field.right(1).toUpper(), text));
    return v;
}

DateTime ReportLoader::dateOf(int row, const QString& text) const {
    DateTime d;
    if (!StatementReader::parseDate(text, &d))
        throw Error(QStringLiteral("Строка %1 отчёта: «%2» не дата.").arg(m_table.recNo(row)).arg(text));
    return d;
}

// Called before every queued row, but the server is asked once per load. The caption of the first
// kept row therefore stays, even if a later period line changes the text, and a report with no
// kept rows opens no session.
void ReportLoader::ensureSession(Result& r, bool revision, const QString& caption) {
    if (r.session > 0)
        return;
    QVector<Value> args{m_business, revision, caption};
    r.session = m_server.call(QString(names::method::Getid_Session), args).toInt();
    if (r.session <= 0)
        throw Error(QStringLiteral("Сервер не открыл сеанс загрузки: нет права на операции в этом бизнесе."));
}

// The row's table index is queued beside its cells. Both lists must grow and be cleared together,
// since flush() finds the sheet row of a refusal by the same position.
void ReportLoader::send(Result& r, int row, Row cells) {
    m_batch.append(std::move(cells));
    m_batchRows.append(row);
    if (m_batch.size() >= importpack::BatchRows)
        flush(r);
}

void ReportLoader::flush(Result& r) {
    // load() flushes unconditionally at the end, so the batch may be empty here: when no row was
    // kept, or when the last one just filled a batch.
    if (m_batch.isEmpty())
        return;
    QVector<Value> args{m_business, r.session, m_kindNo, m_mode,
                        Value(RowPack::pack(importpack::ReportColumns, m_batch))};
    const Value answer = m_server.call(QString(names::method::SH_AddItems), args);
    std::optional<QVector<Row>> answers;
    // A processed batch is answered with a pack of two columns, an integer and a text or null. Any
    // other answer, or a pack that does not unpack, is treated as a refusal of the whole request
    // and ends the load.
    if (answer.kind() == Value::Kind::Bytes)
        answers = RowPack::unpack(answer.asBytes(),
                                  {{RowPack::tagBit(RowPack::Integer), 0},
                                   {RowPack::tagBit(RowPack::Null) | RowPack::tagBit(RowPack::Text), 255}});
    if (!answers)
        throw Error(QStringLiteral("Сервер отказал в загрузке строк отчёта (код %1).").arg(answer.toInt()));
    // Answers carry no row number and are matched by position, so a different count would pin
    // reasons on the wrong rows.
    if (answers->size() != m_batch.size())
        throw Error(QStringLiteral("Сервер ответил не на каждую строку отчёта."));
    for (qsizetype i = 0; i < answers->size(); ++i) {
        const Row& a = (*answers)[i];
        ++r.sent;
        // A positive number means the row was taken. Otherwise the row is recorded as refused and
        // the load goes on; the server's own text is preferred to the wording for the code.
        if (a[0].toInt() > 0) {
            ++r.loaded;
            continue;
        }
        const QString reason = a[1].toString();
        r.refused.append({m_table.recNo(m_batchRows[i]),
                          reason.isEmpty() ? refusalText(static_cast<int>(a[0].toInt())) : reason});
    }
    m_batch.clear();
    m_batchRows.clear();
}

ReportLoader::Result ReportLoader::load(Kind kind) {
    if (m_business.isNull() || m_business.toInt() < 0)
        throw Error(QStringLiteral("Не выбран бизнес"));
    Result r;
    // A load that threw may have left rows queued; they must not go into this one's session.
    m_batch.clear();
    m_batchRows.clear();
    // Both sales kinds go under one number; the server can tell them apart by the caption and
    // operation text, which hold the word passed to loadSales().
    m_kindNo = kind == Kind::Movement   ? importpack::Movement
               : kind == Kind::Revision ? importpack::Revision
                                        : importpack::Sale;
    ServerTransGuard trans(&m_server);
    switch (kind) {
    case Kind::Movement:
        loadMovement(r);
        break;
    case Kind::Revision:
        r.mode = 1;
        loadRevision(r);
        break;
    case Kind::SalesCards:
        loadSales(r, QStringLiteral("КАРТЫ"));
        break;
    case Kind::SalesCash:
        loadSales(r, QStringLiteral("НАЛ"));
        break;
    }
    // The last, partly filled batch has to go before the commit to be in the same transaction.
    flush(r);
    trans.Commit();
    return r;
}

void ReportLoader::loadMovement(Result& r) {
    static const QStringList taken = {QStringLiteral("а/п"), QStringLiteral("к"), QStringLiteral("с/в"),
                                      QStringLiteral("р/н"), QStringLiteral("п/н")};
    QString period, groupName, groupCode;
    const int n = m_table.rowCount();
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i + 1, n);
        const QString d = m_table.cell(i, QStringLiteral("Col_D"));
        // Tested before the group check, because a period line with an empty Col_E leaves the loop
        // body there.
        if (d.contains(QStringLiteral("Период")))
            period = periodText(d);
        // A line without a document number in Col_E is a heading; its name and code apply to the
        // detail rows that follow.
        if (m_table.cell(i, QStringLiteral("Col_E")).trimmed().isEmpty()) {
            splitNameAndCode(d, groupName, groupCode);
            continue;
        }
        // Rows of other types are dropped before any number is read, so text in their amount
        // column does no harm. The type "в/п" is kept apart from the list because it counts with a
        // positive amount alone.
        if (!taken.contains(d) && d != u"в/п")
            continue;
        const double amount = number(i, QStringLiteral("Col_M"));
        if (d == u"в/п" && amount <= 0)
            continue;
        QString oper = m_table.cell(i, QStringLiteral("Col_J"));
        QString party = m_table.cell(i, QStringLiteral("Col_L"));
        const QString p = m_table.cell(i, QStringLiteral("Col_P"));
        // Col_P holds the row's total. The price is made positive and the direction is left to the
        // amount: a total of 100 for an amount of -4 gives 25. A blank total or a zero amount
        // gives 0.
        const double price = !p.trimmed().isEmpty() && amount != 0
                                 ? std::fabs(number(i, QStringLiteral("Col_P")) / amount)
                                 : 0;
        const QString f = m_table.cell(i, QStringLiteral("Col_F"));
        const DateTime date = dateOf(i, f);
        const QString doc = firstBreakToBlank(
            d + QStringLiteral(" №") + m_table.cell(i, QStringLiteral("Col_E")) + QStringLiteral(" от ") + f);
        const QString j = m_table.cell(i, QStringLiteral("Col_J"));
        // By default Col_J is the operation and Col_L the counterparty. For "р/н" the two swap;
        // for "а/п", "с/в" and "к" the operation text is built here and Col_J is the counterparty.
        if (d == u"р/н") {
            oper = party;
            party = j;
        } else if (d == u"а/п") {
            oper = QStringLiteral("Переработка продукта");
            party = j;
        } else if (d == u"с/в") {
            oper = QStringLiteral("с/в ") + j;
            party = j;
        } else if (d == u"к") {
            oper = QStringLiteral("Калькуляционные нормы");
            party = j;
        }
        // Checked after the swap above, so a "р/н" row whose Col_L says "реализация" is dropped
        // too.
        if (amount == 0 || oper == u"реализация")
            continue;
        // This report gives no warehouse to the rows, so the counterparty text decides between
        // kitchen and other.
        r.totals.add(party, amount, price);
        ensureSession(r, false, QStringLiteral("Движение ") + period);
        Row cells(importpack::ReportColumns);
        cells[importpack::Counterparty] = party;
        cells[importpack::Goods] = groupName;
        cells[importpack::GoodsCode] = groupCode;
        cells[importpack::OperText] = oper;
        cells[importpack::DocText] = doc;
        cells[importpack::Amount] = amount;
        cells[importpack::Price] = price;
        cells[importpack::Date] = Value(date);
        send(r, i, std::move(cells));
    }
}

void ReportLoader::loadRevision(Result& r) {
    QString warehouse;
    DateTime date;
    bool dated = false;
    const int n = m_table.rowCount();
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i + 1, n);
        const QString b = m_table.cell(i, QStringLiteral("Col_B"));
        const QString c = m_table.cell(i, QStringLiteral("Col_C"));
        // Read before the check of Col_C, which would skip a date line whose Col_C is empty. The
        // constant is one day in milliseconds: a report for the 10th is entered on the 9th.
        if (b == u"На дату:") {
            date = DateTime{dateOf(i, m_table.cell(i, QStringLiteral("Col_E"))).ms - 86400000LL};
            dated = true;
        }
        if (c.trimmed().isEmpty()) {
            if (b.contains(QStringLiteral("Склад")))
                warehouse = b;
            continue;
        }
        const QString amountText = m_table.cell(i, QStringLiteral("Col_H"));
        const double amount = number(i, QStringLiteral("Col_H"));
        if (amount == 0)
            continue;
        // Col_J is the row's total, and the zero check above protects the division. Total and
        // amount of the same sign give a positive price, so -100 for -2 is 50.
        const Value price = Value(number(i, QStringLiteral("Col_J")) / amount);
        // A correction needs the day it counts for; the report gives it before its rows.
        if (!dated)
            throw Error(
                QStringLiteral("В отчёте нет строки «На дату:» перед строкой %1.").arg(m_table.recNo(i)));
        r.totals.add(warehouse, amount, price.toDouble());
        ensureSession(r, true,
                      QStringLiteral("Ревизия от ") +
                          date.toQDateTime().toString(QStringLiteral("dd-MM-yyyy")));
        Row cells(importpack::ReportColumns);
        cells[importpack::Warehouse] = warehouse;
        cells[importpack::Goods] = firstBreakToBlank(c.trimmed());
        cells[importpack::GoodsCode] = b;
        cells[importpack::Measure] = firstBreakToBlank(m_table.cell(i, QStringLiteral("Col_F")).trimmed());
        // The sheet's own text is sent; the parsed number serves the checks, the price and the
        // totals.
        cells[importpack::Amount] = amountText;
        cells[importpack::Price] = price;
        cells[importpack::Date] = Value(date);
        send(r, i, std::move(cells));
    }
}

void ReportLoader::loadSales(Result& r, const QString& kindWord) {
    const QString sales = QStringLiteral("Реализация - ") + kindWord;
    QString warehouse, period;
    DateTime date = DateTime::now();
    const int n = m_table.rowCount();
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i + 1, n);
        const QString b = m_table.cell(i, QStringLiteral("Col_B"));
        const QString c = m_table.cell(i, QStringLiteral("Col_C"));
        if (c.trimmed().isEmpty() && b.contains(QStringLiteral("Склад")))
            warehouse = b;
        if (b.contains(QStringLiteral("Период"))) {
            period = periodText(b);
            // Rows are dated by the end of the period, the text after " по ", whose four
            // characters are skipped. Without a readable end the current time is used instead of
            // stopping the load.
            const qsizetype to = b.indexOf(QStringLiteral(" по "));
            DateTime d;
            date = to >= 0 && StatementReader::parseDate(b.mid(to + 4).trimmed(), &d) ? d : DateTime::now();
        }
        if (c.trimmed().isEmpty())
            continue;
        const QString amountText = m_table.cell(i, QStringLiteral("Col_I"));
        const double amount = number(i, QStringLiteral("Col_I"));
        double price = 0, price2 = 0;
        // Col_K and Col_Q hold totals, turned into two unit prices. Both stay 0 when Col_K is
        // blank, whatever Col_Q holds.
        if (amount != 0 && !m_table.cell(i, QStringLiteral("Col_K")).trimmed().isEmpty()) {
            price = number(i, QStringLiteral("Col_K")) / amount;
            price2 = number(i, QStringLiteral("Col_Q")) / amount;
        }
        // Unlike the other two reports, sales drop negative amounts as well as zero ones.
        if (amount <= 0)
            continue;
        r.totals.add(warehouse, amount, price);
        ensureSession(r, false, QStringLiteral("Марочный ") + kindWord + u' ' + period);
        Row cells(importpack::ReportColumns);
        cells[importpack::Warehouse] = warehouse;
        cells[importpack::Goods] = c;
        cells[importpack::GoodsCode] = b;
        cells[importpack::ColG] = m_table.cell(i, QStringLiteral("Col_G"));
        cells[importpack::OperText] = QString(sales + u'-' + warehouse);
        cells[importpack::Amount] = amountText;
        cells[importpack::Price] = price;
        cells[importpack::Price2] = price2;
        cells[importpack::Date] = Value(date);
        send(r, i, std::move(cells));
    }
}
