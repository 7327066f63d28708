/*
 * Carries a document from opening to printing over two datasets: the header and, for kinds that
 * have them, the ware lines. load() opens them by document id and, for id -1, fills them from the
 * operation, ending in the subclass's prefill(). Edits stay in the datasets, with the header often
 * left in edit state, so the checking, saving and printing methods post pending rows before they
 * read them. save() sends the header as method arguments and the changed lines as a packet in one
 * batch, and the id kept in m_params moves from -1 to the stored one after success.
 */
#include "documents/model/DocModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "core/model/ServerTransBatch.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QRegularExpression>
#include <QScopeGuard>

using namespace ravel;

namespace {

const QString FieldWareName = QStringLiteral("WareName");
const QString FieldMesName = QStringLiteral("MesName");
const QString FieldNumb = QStringLiteral("Numb");
const QString FieldAmount = QStringLiteral("Amount");

bool isEditing(const ClientDataSet& ds) {
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}

// Does nothing on a closed dataset or one that is merely being browsed, so callers may use it at
// any moment without checking the state first.
void postPending(ClientDataSet& ds) {
    if (ds.active() && isEditing(ds))
        ds.post();
}

// A null dataset and a missing field both give a Null value. The operation readers rely on this,
// since the operation may be absent and its fields may differ from one provider to another.
Value fieldValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

} // namespace

QString DocTexts::deleteLinesQuestion(const QString& wareName, int marked) {
    // With no marked rows the question names the current line; from one marked row on it gives the
    // count instead.
    if (marked <= 0)
        return QStringLiteral("Удалить товар \"%1\"?").arg(wareName);
    return QStringLiteral("Удалить %1 товаров?").arg(marked);
}

DocModel::DocModel(DataModule& session, const DocKind& kind) : m_session(session), m_kind(kind) {
    m_header.setProvider(m_session.rsCA, m_kind.headerProvider);
    // A kind without lines leaves m_lines without a provider and never opened by load(), which is
    // why hasLines() tests active() before isEmpty().
    if (m_kind.hasLines())
        m_lines.setProvider(m_session.rsCA, m_kind.linesProvider);
}

DocModel::~DocModel() = default;

QString DocModel::caption() const {
    // A new document shows no number although load() has already given it one. Once save() has
    // replaced the -1, the same call gives the existing caption with the number.
    QString text = m_params.id_Doc == -1
                       ? m_kind.captionNew
                       : m_kind.captionExisting + fieldValue(&m_header, docfield::DocNum).toString();
    if (m_params.ReadOnly)
        text += DocTexts::ReadOnlySuffix;
    return text;
}

QString DocModel::okUnavailable() const {
    return okEnabled() ? QString() : DocTexts::TxtOperNotSaved;
}

QString DocModel::printTitle() const {
    return m_kind.printName + QStringLiteral(" №") + fieldValue(&m_header, docfield::DocNum).toString();
}

Value DocModel::value(const QString& field) const {
    return fieldValue(&m_header, field);
}

// Leaves the header in edit state, so a run of calls shares one edit; whoever needs the row stored
// posts it afterwards.
void DocModel::setValue(const QString& field, const Value& v) {
    if (!isEditing(m_header))
        m_header.edit();
    m_header.fieldByName(field)->setValue(v);
}

QString DocModel::nextNumber(const Value& business) {
    return m_session.rsCA->call(names::method::GetDoc_Num2, {m_kind.numberingCode, business}).toString();
}

void DocModel::copyOperLines(ClientDataSet& src, const std::function<void(const ClientDataSet&)>& fill) {
    ClientDataSet& out = m_lines;
    const Field* name = src.findField(FieldWareName);
    const Field* amount = src.findField(QStringLiteral("AmountOper"));
    // A reservation's lines carry what was already shipped; only the rest goes out with the documents
    // that ship wares. The others (an act, a bill, a power of attorney) take every line as it stands: a line
    // with a sum and no quantity is still charged.
    const bool leftToShip = m_kind.reservationLines;
    // Stays null for kinds that take lines whole and for a source without the field; the amount is
    // then copied unchanged. Otherwise an ordered 10 with 4 shipped gives 6, and 10 with 10
    // shipped gives 0, a row that is dropped after the loop. A Null amount stays Null.
    const Field* shipped = leftToShip ? src.findField(QStringLiteral("AmountOperBaseMS_1")) : nullptr;
    Field* outName = out.fieldByName(FieldWareName);
    Field* outAmount = out.fieldByName(FieldAmount);
    ControlsDisabler quiet(out);
    for (src.first(); !src.eof(); src.next()) {
        out.append();
        outName->setValue(name ? name->value() : Value());
        const Value a = amount ? amount->value() : Value();
        outAmount->setValue(shipped && !a.isNull() ? Value(a.toDouble() - shipped->asFloat()) : a);
        // Runs while the new line is still unposted, so the callback can write further fields into
        // the current row of m_lines. The loop leaves src past its last row; readOperation()
        // rewinds a caller's dataset for that reason.
        if (fill)
            fill(src);
        out.post();
    }
    if (leftToShip)
        DataModule::DeleteZeroRows(*outAmount);
}

Value DocModel::operLineSum(const ClientDataSet& src) {
    const Value s = fieldValue(&src, QStringLiteral("SummSys"));
    // A stored sum of 0 is taken as it stands; only Null leads to the calculation. Price 150 with
    // amount 3 then gives 450, with amount 0 or Null it gives 150, and a missing price gives 0.
    if (!s.isNull())
        return Value(Currency::fromDouble(s.toDouble()));
    const Value price = fieldValue(&src, QStringLiteral("PriceOper"));
    const Value amount = fieldValue(&src, QStringLiteral("AmountOper"));
    // A line without an amount is charged its price, as the operation counts it.
    const double units = amount.isNull() || amount.toDouble() == 0 ? 1.0 : amount.toDouble();
    return Value(Currency::fromDouble((price.isNull() ? 0.0 : price.toDouble()) * units));
}

QString DocModel::keepWordGroups(const QString& text) {
    // An abbreviation of up to four letters and its point ("г.", "ул.", "корп.") stays with what follows.
    static const QRegularExpression abbreviation(QStringLiteral("^\\p{L}{1,4}\\.$"));
    static const QRegularExpression gap(QStringLiteral("[\\s,]"));
    QString out = text;
    // Starting at 1 and stopping before the last character keeps both neighbours in range. Each
    // replacement puts one character in place of another, so the indices hold while the text
    // changes.
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        // A blank after a comma parts an address's pieces: a line may break there.
        const QChar before = out[i - 1];
        if (out[i] != QLatin1Char(' ') || before.isSpace() || before == QLatin1Char(','))
            continue;
        const QChar next = out[i + 1];
        // Without an earlier blank or comma lastIndexOf() gives -1, and adding 1 makes the word
        // start at 0. In "ул. Мира" the blank is at 3, the word before it is "ул.", it matches,
        // and the blank becomes a no-break one.
        const qsizetype wordStart = out.lastIndexOf(gap, i - 1) + 1;
        // A number stays with the word it numbers ("офис 12", "д. 5").
        if (next.isDigit() || next == QChar(u'№') ||
            abbreviation.match(out.mid(wordStart, i - wordStart)).hasMatch())
            out[i] = QChar(u'\u00A0');
    }
    // A slash inside a lower-case abbreviation ("р/с", "корр/с") is no place to break a line: a word joiner,
    // which prints nothing, holds its halves together. One between a name and an address may still part.
    static const QRegularExpression slash(
        QStringLiteral("(?<!\\p{L})(\\p{Ll}{1,4})/(\\p{Ll}{1,4})(?!\\p{L})"));
    // This inserts a character and so lengthens the text, which is why it comes after the indexed
    // loop. The lookarounds demand that each half be a whole word: "корр/с" is joined, while a
    // longer word is not joined by its last four letters.
    out.replace(slash, QStringLiteral("\\1/\u2060\\2"));
    return out;
}

QString DocModel::signerInBrackets(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QString() : QLatin1Char('(') + trimmed + QLatin1Char(')');
}

// The base has no use for the catalog id and drops it; a subclass that needs it overrides this. An
// empty name is stored as Null, not as an empty string.
void DocModel::takeMeasure(const Value& measure, const QString& name) {
    Q_UNUSED(measure);
    m_lines.fieldByName(FieldMesName)->setValue(name.isEmpty() ? Value() : Value(name));
}

QString DocModel::measureCode(const Value& measure) {
    if (measure.isNull())
        return QString();
    const qint64 id = measure.toInt();
    // An empty code is cached as well, so a measure without one is not asked for again during the
    // model's life.
    if (const auto it = m_measureCodes.constFind(id); it != m_measureCodes.cend())
        return *it;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsGetMeasure);
    rec.setParam(QStringLiteral("Id"), id);
    rec.setParam(QStringLiteral("CallType"), 1);
    rec.open();
    const Field* okei = rec.isEmpty() ? nullptr : rec.findField(QStringLiteral("OKEI"));
    const QString code = okei ? okei->asString().trimmed() : QString();
    m_measureCodes.insert(id, code);
    return code;
}

QString DocModel::operMeasure(const ClientDataSet& src) {
    return DataModule::StripBracketPart(fieldValue(&src, QStringLiteral("MeasureName")).toString());
}

bool DocModel::defaultOrgBank(const Value& org, DocOrgBankChoice& bank) {
    if (org.isNull())
        return false;
    // The first argument goes in; the other four are places the call fills with the bank's values.
    // They are read only when the answer is 1, and otherwise the caller's bank stays untouched.
    QVector<Value> args{org, Value(), Value(), Value(), Value()};
    if (m_session.rsCA->call(names::method::Doc_OrgBankGetDef, args).toInt() != 1)
        return false;
    bank = {args[1], args[2], args[3], args[4]};
    return true;
}

void DocModel::openDocument() {
    const QString param = QLatin1Char('@') + m_kind.keyField;
    // Closed first so that the parameter applies to a fresh opening, also when load() is called
    // again on the same model.
    m_header.close();
    m_header.setParam(param, m_params.id_Doc);
    m_header.open();
    // The header goes to the server as the save method's arguments, never as a change packet: a new
    // document fills the fields the server keeps for itself (the operation, the creator) too.
    for (int i = 0; i < m_header.fieldCount(); ++i)
        m_header.field(i)->setReadOnly(false);
    if (m_kind.hasLines()) {
        m_lines.close();
        m_lines.setParam(param, m_params.id_Doc);
        m_lines.open();
    }
}

void DocModel::load(const TDocPrintParams& params, ClientDataSet* operHeader, ClientDataSet* operLines) {
    m_params = params;
    openDocument();
    if (m_params.id_Doc == -1) {
        // Opening with id -1 may bring back a row or none. An existing row is edited rather than
        // joined by a second one.
        if (m_header.isEmpty())
            m_header.append();
        else
            m_header.edit();
        // These fields are set before the operation is read, so prefill() can use or replace them.
        setValue(QStringLiteral("id_Oper"), m_params.id_Oper);
        setValue(docfield::UserCreator, m_session.id_User);
        setValue(docfield::DocDate, DateTime::fromQDate(QDate::currentDate()));
        readOperation(operHeader, operLines);
        // Posted before loaded() runs, so that hook finds a stored row; a value it sets opens a
        // new edit.
        postPending(m_header);
    } else if (value(docfield::DocNum).toString().isEmpty() && !m_header.isEmpty()) {
        // An existing document without a number takes its id as the number: id 57 gives "57".
        // Without a header row there is nothing to edit, hence the isEmpty() test.
        setValue(docfield::DocNum, QString::number(m_params.id_Doc));
        m_header.post();
    }
    loaded();
    if (m_kind.hasLines())
        m_lines.first();
}

void DocModel::readOperation(ClientDataSet* operHeader, ClientDataSet* operLines) {
    ClientDataSet* oper = operHeader;
    ClientDataSet* lines = nullptr;
    ClientDataSet* ownHeader = nullptr;
    ClientDataSet* ownLines = nullptr;
    // ownHeader and ownLines are set only for session datasets opened here, so the guard closes
    // those and leaves the caller's open, also when prefill() throws. It captures the pointers by
    // reference and therefore sees the later assignments.
    const auto closeOwn = qScopeGuard([&] {
        for (ClientDataSet* ds : {ownHeader, ownLines})
            if (ds)
                ds->close();
    });
    // With neither a caller's header nor a saved operation, oper stays null: the business is then
    // Null and prefill() must cope with a null pointer.
    if (!oper && m_params.id_Oper > 0) {
        m_session.bindOperDataSets();
        ownHeader = oper = &m_session.cdsOperFin;
        oper->close();
        oper->setParam(QStringLiteral("@id_Oper"), m_params.id_Oper);
        oper->setParam(QStringLiteral("@is_Mirr"), m_params.is_Mirr);
        oper->open();
    }
    // Asked after the header is open, because an override may decide by the operation's fields.
    const bool wantsLines = readsOperationLines(oper);
    if (wantsLines)
        lines = operLines;
    if (wantsLines && !lines && m_params.id_Oper > 0) {
        m_session.bindOperDataSets();
        // The reservation provider needs all three: a kind that ships wares, the installation's
        // setting and an operation of the reservation kind. Otherwise the ordinary ware lines are
        // read.
        const bool reservation = m_kind.reservationLines && m_fff201 &&
                                 fieldValue(oper, QStringLiteral("OperVid")).toInt() == operkind::Reservation;
        ownLines = lines = reservation ? &m_session.cdsOperWare201 : &m_session.cdsOperWare;
        lines->close();
        lines->setParam(QStringLiteral("@id_Oper"), m_params.id_Oper);
        if (reservation)
            lines->setParam(QStringLiteral("@Mode"), 1);
        lines->open();
    }
    const Value business = fieldValue(oper, QStringLiteral("id_business"));
    // Business and number come before prefill(), so a subclass can read them or put its own in
    // their place.
    setValue(docfield::Business, business);
    setValue(docfield::DocNum, nextNumber(business));
    if (lines)
        lines->first();
    prefill(oper, lines);
    // prefill() may have walked the caller's lines to their end, so they go back to the first row.
    // Lines opened here need no rewinding, since the guard closes them.
    if (lines && !ownLines)
        lines->first();
}

bool DocModel::readsOperationLines(const ClientDataSet* oper) const {
    Q_UNUSED(oper);
    return m_kind.hasLines();
}

ModelCheck DocModel::okCheck() {
    return ModelCheck::ok();
}

ModelCheck DocModel::checkDoc() {
    QString first;
    QStringList missing;
    for (const auto& [name, caption] : requiredFields()) {
        const Value v = value(name);
        // Blank text and a date whose serial value is 0 or less count as empty, besides Null. A
        // numeric 0 counts as filled.
        const bool empty = v.isNull() ||
                           (v.kind() == Value::Kind::String && v.asString().trimmed().isEmpty()) ||
                           (v.kind() == Value::Kind::DateTime && v.toDateTime().toOle() <= 0);
        if (!empty)
            continue;
        if (first.isEmpty())
            first = name;
        missing.append(caption);
    }
    // Every empty field named, one a line (a caption may hold commas: «Фамилия, имя, отчество»).
    if (!missing.isEmpty())
        return ModelCheck::fail(
            DocTexts::CapNotFilled,
            DocTexts::TxtNotFilled + QStringLiteral(":\n") + missing.join(QLatin1Char('\n')), first);
    if (m_kind.hasLines()) {
        // A line still being typed is posted first, so that a document whose single line is
        // unposted is not refused as having none.
        postPending(m_lines);
        if (m_lines.isEmpty())
            return ModelCheck::fail(DocTexts::CapNotFilled, DocTexts::TxtNoWares, LinesField);
    }
    return ModelCheck::ok();
}

QVector<QPair<QString, QString>> DocModel::confirmedFields() const {
    return {{docfield::DocNum, DocTexts::ChangeDocNum}, {docfield::DocDate, DocTexts::ChangeDocDate}};
}

QStringList DocModel::pendingChanges() {
    if (m_kind.hasLines())
        postPending(m_lines);
    postPending(m_header);
    QStringList list;
    // Only an existing document has something to confirm, and only its header fields are compared;
    // changed lines are posted here but do not appear in the list.
    if (m_params.id_Doc != -1 && m_header.changeCount() > 0)
        for (const auto& [field, caption] : confirmedFields())
            LogFieldChange(m_header, field, caption, list, true, QStringLiteral("0.##"));
    return list;
}

bool DocModel::hasChanges() const {
    const auto changed = [](const ClientDataSet& ds) {
        // An open edit counts as a change even if no value differs yet, because an unposted row is
        // not relied on to show in changeCount().
        return ds.active() && (isEditing(ds) || ds.changeCount() > 0);
    };
    return changed(m_header) || (m_kind.hasLines() && changed(m_lines));
}

bool DocModel::save() {
    if (m_params.ReadOnly || !hasChanges())
        return false;
    postPending(m_header);
    if (m_kind.hasLines())
        postPending(m_lines);
    // Throws on failure, before the id and the change log are touched, so the model still holds
    // its changes and save() can be tried again.
    const int id = saveInOneRequest();
    if (m_params.id_Doc == -1)
        m_params.id_Doc = id;
    // The header's changes travelled as arguments, so its log is cleared by hand; otherwise
    // hasChanges() would go on reporting them after a successful save.
    m_header.mergeChangeLog();
    return true;
}

int DocModel::saveInOneRequest() {
    // The lines take the id the header's call answers inside the same request: one round trip, and a
    // refusal anywhere (the header's answer being no document among them) leaves nothing stored.
    ServerTransBatch batch(m_session.rsCA);
    // Queued before the lines because its index is what ApplyUnder() uses to refer to the id this
    // call will answer.
    const int header = batch.Call(m_kind.saveMethod, saveArguments());
    const int lines = m_kind.hasLines() && m_lines.changeCount() > 0
                          ? batch.ApplyUnder(m_lines, m_kind.keyField, header)
                          : ServerTransBatch::None;
    const bool stored = batch.Commit();
    const net::Reply* headerAnswer = batch.Answer(header);
    // A completed call is not enough: a Null, zero or negative result means that no document was
    // stored.
    const bool isDoc = headerAnswer && headerAnswer->kind == net::Reply::Kind::Done &&
                       !headerAnswer->result.isNull() && headerAnswer->result.toInt() > 0;
    if (stored && isDoc)
        return static_cast<int>(headerAnswer->result.toInt());
    // The header's method ran but gave no document, which has its own message. The cases that
    // follow are a stop at the lines and then the server's own error class and text.
    if (headerAnswer && headerAnswer->kind == net::Reply::Kind::Done && !isDoc)
        throw Error(DocTexts::TxtSavePropsError);
    if (batch.Stopped() == lines)
        throw Error(DocTexts::TxtSaveLinesError);
    throw ServerError(batch.ErrorClass(), batch.ErrorText());
}

void DocModel::appendWare(qint64 ware, const QString& name) {
    m_lines.append();
    m_lines.fieldByName(FieldWareName)->setValue(name);
    QVector<Value> args{ware, Value(), Value()};
    // With an answer other than 1 the line is added without a measure. The measure and the
    // subclass's fields from wareAdded() are written before the post, so they belong to the same
    // new row.
    if (m_session.rsCA->call(names::method::PL_WareMeasureGet, args).toInt() == 1)
        takeMeasure(args[1], args[2].toString());
    wareAdded(ware);
    m_lines.post();
}

QString DocModel::deleteQuestion(const QVector<int>& marked) const {
    return DocTexts::deleteLinesQuestion(fieldValue(&m_lines, FieldWareName).toString(),
                                         static_cast<int>(marked.size()));
}

void DocModel::deleteLines(const QVector<int>& marked) {
    // An empty list means the current line, matching the question deleteQuestion() asks; with no
    // lines nothing happens.
    if (marked.isEmpty()) {
        if (hasLines())
            m_lines.deleteRecord();
        return;
    }
    QVector<int> rows = marked;
    // Deleting from the bottom up keeps the remaining row numbers valid: for rows 1 and 3,
    // deleting 1 first would move the other line to 2. The numbers must be distinct, since each
    // pass deletes whatever stands at its row.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) {
        m_lines.setCurrentRow(row);
        m_lines.deleteRecord();
    }
}

void DocModel::clearLines() {
    ControlsDisabler quiet(m_lines);
    while (!m_lines.isEmpty()) {
        m_lines.first();
        m_lines.deleteRecord();
    }
}

// Posts at once, unlike setValue() for the header, so each number set is a finished change of the
// current line.
void DocModel::setLineNumber(const QString& field, double v) {
    if (!isEditing(m_lines))
        m_lines.edit();
    m_lines.fieldByName(field)->setValue(v);
    m_lines.post();
}

QString DocModel::userName() const {
    return m_session.FIO;
}

void DocModel::fillPrintLines() {
    postPending(m_lines);
    DataPacket p;
    // The stored fields and those the document works out and keeps with each line.
    QVector<int> columns;
    // columns maps each position in the copy to its field in m_lines; fields of other kinds are
    // skipped, so the two numberings can differ.
    for (int c = 0; c < m_lines.fieldCount(); ++c) {
        const Field* f = m_lines.field(c);
        if (f->kind() == FieldKind::Data || f->kind() == FieldKind::InternalCalc) {
            columns.append(c);
            p.fields.append({f->fieldName(), f->dataType(), f->size()});
        }
    }
    const int width = static_cast<int>(columns.size());
    p.fields.append({FieldNumb, FieldType::Integer});
    const int n = m_lines.visibleRowCount();
    p.rows.reserve(n);
    Row row(width + 1);
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < width; ++c)
            row[c] = m_lines.valueAt(i, columns[c]);
        // The number takes the slot after the copied columns: with 5 of them it is at index 5. It
        // counts visible rows from 1, so the numbers follow the order shown.
        row[width] = i + 1;
        p.rows.append(row);
    }
    // The copy is rebuilt for each printing, so the previous fields are cleared before the new
    // packet defines its own.
    m_printLines.close();
    m_printLines.clearFields();
    m_printLines.setData(std::move(p));
}

// The result points at datasets owned by this model: it must not outlive the model, and its lines
// are replaced by the next call. For a kind without lines the line members keep their defaults.
DocPrintData DocModel::printData(const QDate& today, const DocDateWords& words) {
    postPending(m_header);
    DocPrintData data;
    data.templateName = m_kind.templateName;
    data.markers = printMarkers(today, words);
    data.header = &m_header;
    if (m_kind.hasLines()) {
        fillPrintLines();
        data.lines = &m_printLines;
        data.linesMarker = linesMarker();
        data.linesFit = fitLines();
    }
    return data;
}
