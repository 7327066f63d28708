/*
 * Builds a warehouse order from an operation, checks its shipping date, and lays it out for saving
 * and printing. Prefilling copies the recipient and comment into the header and then the
 * operation's lines, and the later steps read those fields back. The document date serves
 * throughout as the shipping date.
 */
#include "documents/model/WHOrdModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"

using namespace ravel;

namespace {

const QString DateWordsFormat = QStringLiteral("dd mmmm yyyy г.");
// The underscore line of a missing forwarding agent: room to write one in by hand.
const QString NoExpeditorLine = QStringLiteral("Экспедитор:") + QString(47, QLatin1Char('_'));

DocKind makeWHOrdKind() {
    DocKind k;
    k.className = QStringLiteral("TDoc_WHOrd");
    k.keyField = QStringLiteral("id_WHOrd");
    k.headerProvider = QString(names::provider::dsDoc_WHOrd);
    k.linesProvider = QString(names::provider::dsDoc_WHOrdWare);
    k.saveMethod = QString(names::method::Doc_WHOrdEdit);
    k.numberingCode = 9;
    k.templateName = QStringLiteral("WHOrd.xlsx");
    k.captionNew = QStringLiteral("Новая заявка на склад");
    k.captionExisting = QStringLiteral("Заявка на склад №");
    k.printName = QStringLiteral("Заявка на склад");
    k.reservationLines = true;
    return k;
}

// A missing data set and a missing column both give null, so callers need not tell the two apart.
Value operValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

} // namespace

const DocKind& WHOrdModel::docKind() {
    static const DocKind kind = makeWHOrdKind();
    return kind;
}

WHOrdModel::WHOrdModel(DataModule& session) : DocModel(session, docKind()) {}

ModelCheck WHOrdModel::okCheck() {
    const Value date = value(docfield::DocDate);
    // A null date is caught first and never converted. Day 0 of the OLE calendar is 30.12.1899, so
    // a date stored as zero counts as not entered. The failure names the date field along with the
    // message.
    if (date.isNull() || date.toDateTime().toOle() <= 0)
        return ModelCheck::fail(QString(), WHOrdTexts::TxtNoShipDate, docfield::DocDate);
    return ModelCheck::ok();
}

// Without an operation the recipient and comment are set to null, and the header is still posted.
void WHOrdModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    setValue(whordfield::Payer, operValue(oper, QStringLiteral("ReprName")));
    setValue(whordfield::OpComment, operValue(oper, whordfield::OpComment));
    header().post();
    if (!operLines)
        return;
    // The field is looked up once and writes to whichever line is current, so the callback must
    // run while the new line is open.
    Field* measure = lines().fieldByName(QStringLiteral("MesName"));
    copyOperLines(*operLines, [measure](const ClientDataSet& src) {
        // The order keeps the measure's name alone, without the bracketed code that the VAT
        // invoice stores with it.
        measure->setValue(
            DataModule::StripBracketPart(operValue(&src, QStringLiteral("MeasureName")).toString()));
    });
}

// The save method takes its arguments by position. The fixed -1 and the empty value hold their
// places: dropping one would shift all that follow.
QVector<Value> WHOrdModel::saveArguments() const {
    return {docId(),
            -1,
            value(QStringLiteral("id_Oper")),
            value(docfield::DocNum),
            value(docfield::DocDate),
            value(docfield::UserCreator),
            value(whordfield::Payer),
            value(whordfield::Expeditor),
            value(whordfield::OpComment),
            Value(),
            value(QStringLiteral("TotalAmount_Pack")),
            value(QStringLiteral("TotalAmount_Box")),
            value(docfield::Business)};
}

// The forwarding agent is not required, since the print leaves a line to write one in.
QVector<QPair<QString, QString>> WHOrdModel::requiredFields() const {
    return {{docfield::DocDate, WHOrdTexts::LblDate}, {whordfield::Payer, WHOrdTexts::LblPayer}};
}

QVector<DocMarker> WHOrdModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    const Value shipDate = value(docfield::DocDate);
    const QString expeditor = value(whordfield::Expeditor).toString();
    QString comment = value(whordfield::OpComment).toString();
    // "a\r\nb" becomes "a\nb", so a line break in the comment is a single character in print.
    comment.remove(QLatin1Char('\r'));
    QString dateAdv = QStringLiteral("Дата отгрузки: ") + words.formatDate(DateWordsFormat, shipDate);
    // The day of the week is added only when there is a date to take it from.
    if (!shipDate.isNull())
        dateAdv += QStringLiteral(", ") + words.dayName(shipDate.toDateTime().date());
    const auto marker = [](const char* name, const QString& text, bool fit = false) {
        return DocMarker{QString::fromLatin1(name), Value(text), fit};
    };
    // The heading is dated with the day of printing, and the shipping date has its own marker.
    // ^TotalAmount counts lines, not quantities: three wares of 10 pieces each print 3. Only the
    // comment asks to be fitted.
    return {
        marker("^Doc_NumAdv", WHOrdTexts::Caption + QStringLiteral(" №") +
                                  value(docfield::DocNum).toString() + QStringLiteral(" от ") +
                                  words.formatDate(DateWordsFormat, DateTime::fromQDate(today))),
        marker("^TotalAmount",
               QStringLiteral("Всего наименований: ") + QString::number(lines().recordCount())),
        marker("^PayerAdv", QStringLiteral("Получатель: ") + value(whordfield::Payer).toString()),
        marker("^DateAdv", dateAdv),
        marker("^User", QStringLiteral("Менеджер: ") + userName()),
        marker("^ExpeditorAdv",
               expeditor.isEmpty() ? NoExpeditorLine : QStringLiteral("Экспедитор: ") + expeditor),
        marker("^OpComment", QStringLiteral("Комментарий: \n") + comment, true),
    };
}
