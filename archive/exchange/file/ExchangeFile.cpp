/*
 * Reads operation export files and archive files into a dataset and refuses those whose structure
 * the rest of the program could not use. Both kinds take the same path: the file's bytes are
 * loaded, then its fields, row count and text lengths are checked against a list of expected
 * fields; each kind adds a check of its own. The load functions take a path, the read functions
 * take bytes and a name for the messages. A refusal is an Error naming the file and the reason,
 * and the dataset is closed before it is thrown.
 */
#include "archive/exchange/file/ExchangeFile.h"

#include "archive/exchange/file/ExchangeFileTexts.h"
#include "archive/exchange/file/OperExpFields.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FileErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace ravel;

namespace {

// A field's kind as a Russian message names it.
QString kindName(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("да/нет");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("целое число");
    case FieldType::Float:
        return QStringLiteral("число");
    case FieldType::Currency:
        return QStringLiteral("сумма");
    case FieldType::DateTime:
        return QStringLiteral("дата");
    case FieldType::String:
        return QStringLiteral("текст");
    case FieldType::Bytes:
        return QStringLiteral("двоичные данные");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new field type is not named here.
    return QString();
}

// Coarser than FieldType: types the reader treats alike share one kind, so a check compares kinds
// and not exact types.
enum class Kind { Int, Num, Date, Flag, Text };

// One rule for a field of the file. The size matters for Kind::Text alone; the other kinds ignore
// it.
struct Expected {
    QString name;
    Kind kind;
    int size; // texts: the longest allowed
    bool required;
};

// String and Bytes both fall to Text here, so a caller that must tell them apart has to look at
// the type itself, as fits does.
Kind kindOf(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return Kind::Int;
    case FieldType::Float:
    case FieldType::Currency:
        return Kind::Num;
    case FieldType::DateTime:
        return Kind::Date;
    case FieldType::Boolean:
        return Kind::Flag;
    default:
        return Kind::Text;
    }
}

// A whole-number column is accepted where a number is wanted, but not the reverse: SummSys may
// come as Integer, while id_Oper as Float is refused. Bytes never fits, although kindOf calls it
// Text.
bool fits(Kind want, FieldType have) {
    const Kind k = kindOf(have);
    if (have == FieldType::Bytes)
        return false;
    return k == want || (want == Kind::Num && k == Kind::Int);
}

// Messages carry the bare file name without its folders.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// Takes the whole file into memory; one that cannot be opened is reported with the system's
// reason.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(ExchangeTexts::NoReadFile.arg(fileName(path), fileErrorText(f, false)));
    return f.readAll();
}

// Loads the bytes as a dataset file; a damaged file is refused with the reader's reason.
void loadBytes(ClientDataSet& ds, const QByteArray& bytes, const QString& bad, const QString& name) {
    // The dataset may still hold an earlier file. Its fields are dropped as well as its rows, so
    // they cannot mix with those of the new file.
    ds.close();
    ds.clearFields();
    try {
        ds.loadFromBytes(bytes);
    } catch (const Error& e) {
        // Closed before the new Error goes out, so the caller is not left with a half-read
        // dataset.
        ds.close();
        throw Error(bad.arg(name, e.message()));
    }
}

// Every field the reader uses must have its type; a required one must be there; texts must fit.
void checkFields(ClientDataSet& ds, const QVector<Expected>& expected, const QString& bad,
                 const QString& name) {
    // Always throws, so the code after a call to it relies on the check having passed; f, for
    // instance, is not null once a required field was found.
    auto refuse = [&](const QString& why) {
        ds.close();
        throw Error(bad.arg(name, why));
    };
    // Tested first, so an oversized file is turned away before its rows are walked.
    if (ds.recordCount() > ExchangeFile::MaxRows)
        refuse(QStringLiteral("больше %1 строк").arg(ExchangeFile::MaxRows));
    // Pairs of field index and longest length, gathered once so that the row loop looks at text
    // columns alone.
    QVector<QPair<int, int>> texts;
    // Walks the expected fields, not those of the file, so extra fields in the file are passed
    // over.
    for (const Expected& e : expected) {
        Field* f = ds.findField(e.name);
        // A missing optional field is no error, and there is then nothing more to check for it.
        if (!f) {
            if (e.required)
                refuse(QStringLiteral("нет поля %1").arg(e.name));
            continue;
        }
        if (!fits(e.kind, f->dataType()))
            refuse(QStringLiteral("поле %1 имеет тип «%2»").arg(e.name, kindName(f->dataType())));
        if (e.kind == Kind::Text)
            texts.push_back({ds.fieldIndex(e.name), e.size});
    }
    // Null texts pass, and the limit itself is allowed: with 1000, a text of 1000 characters is
    // accepted and one of 1001 refused. Rows are counted from 1 in the message.
    for (int r = 0; r < ds.recordCount(); ++r)
        for (const auto& [index, size] : texts) {
            const Value v = ds.valueAt(r, index);
            if (!v.isNull() && v.toString().size() > size)
                refuse(QStringLiteral("текст поля %1 в строке %2 длиннее %3 символов")
                           .arg(ds.field(index)->fieldName())
                           .arg(r + 1)
                           .arg(size));
        }
}

// Built on first use from the export's own field list, so a field added there is checked here
// without further change. Three fields are required, the others may be absent.
const QVector<Expected>& exportExpected() {
    static const QVector<Expected> fields = [] {
        QVector<Expected> out;
        for (const FieldDef& f : OperExpFields::all()) {
            const bool required = f.name == u"id_Oper" || f.name == u"id_business" || f.name == u"OperVid";
            out.push_back({f.name, kindOf(f.type), f.size, required});
        }
        return out;
    }();
    return fields;
}

// Written out by hand, unlike the export's list. Only id_Oper, OperVid and DateCreate are
// required; a file without the others is still read. A field that is not listed gets no type or
// length check.
const QVector<Expected>& archiveExpected() {
    static const QVector<Expected> fields = [] {
        QVector<Expected> out = {
            {"id_Oper", Kind::Int, 0, true},
            {"OperVid", Kind::Int, 0, true},
            {"DateCreate", Kind::Date, 0, true},
            {"id_Goods", Kind::Int, 0, false},
            {"id_OperParent", Kind::Int, 0, false},
            {"id_Arc", Kind::Int, 0, false},
            {"RealDataCreate", Kind::Date, 0, false},
            {"id_LC_Oper", Kind::Int, 0, false},
            {"id_Replicator", Kind::Int, 0, false},
            {"id_UserCreator", Kind::Int, 0, false},
            {"id_business", Kind::Int, 0, false},
            {"DateLocal", Kind::Date, 0, false},
            {"Correct", Kind::Flag, 0, false},
            {"OperTypeIn", Kind::Flag, 0, false},
            {"Id_CurrencyOper", Kind::Int, 0, false},
            {"PriceOper", Kind::Num, 0, false},
            {"RateOper", Kind::Num, 0, false},
            {"Id_CurrencySys", Kind::Int, 0, false},
            {"SummSys", Kind::Num, 0, false},
            {"RateSys", Kind::Num, 0, false},
            {"id_Acc", Kind::Int, 0, false},
            {"id_Warehouse", Kind::Int, 0, false},
            {"id_Manufact", Kind::Int, 0, false},
            {"id_Repr", Kind::Int, 0, false},
            {"id_ContrAgent_ex", Kind::Int, 0, false},
            {"id_Acc_Ext", Kind::Int, 0, false},
            {"id_Warehouse_Ext", Kind::Int, 0, false},
            {"id_Manufact_Ext", Kind::Int, 0, false},
            {"id_FormalDistrib", Kind::Int, 0, false},
            {"id_FuncDistrib", Kind::Int, 0, false},
            {"id_UserChecker", Kind::Int, 0, false},
            {"CheckDate", Kind::Date, 0, false},
            {"Koeff", Kind::Int, 0, false},
            {"Id_CurrencyInv", Kind::Int, 0, false},
            {"RateInv", Kind::Num, 0, false},
            {"OrdNum", Kind::Int, 0, false},
            {"RateMain", Kind::Num, 0, false},
            {"VatIn", Kind::Flag, 0, false},
            {"AutoGen", Kind::Flag, 0, false},
            {"id_OperWare", Kind::Int, 0, false},
            {"id_Measure", Kind::Int, 0, false},
            {"AmountOper", Kind::Num, 0, false},
            {"PriceInv", Kind::Num, 0, false},
            {"Imp_PayBasic", Kind::Text, 1000, false},
            {"AccInv_PayAssignment", Kind::Text, 1000, false},
            {"Contract", Kind::Text, 1000, false},
            {"OpComment", Kind::Text, 1000, false},
        };
        // The numbered fields run from 1 to 15, Dig1 to Dig15 and Str1 to Str15, all optional.
        for (int n = 1; n <= 15; ++n)
            out.push_back({QStringLiteral("Dig%1").arg(n), Kind::Num, 0, false});
        // Longer extra texts are cut to 100 when sent.
        for (int n = 1; n <= 15; ++n)
            out.push_back({QStringLiteral("Str%1").arg(n), Kind::Text, 1000, false});
        return out;
    }();
    return fields;
}

} // namespace

// The field that identifies an operation depends on the file's shape: with a ContrAgentName column
// it is id_Oper, without one id_LC_Oper. The dataset must have its fields loaded before this is
// asked.
QString ExchangeFile::keyField(const ClientDataSet& ds) {
    return ds.findField(QStringLiteral("ContrAgentName")) ? QStringLiteral("id_Oper")
                                                          : QStringLiteral("id_LC_Oper");
}

// On success the dataset stays open with the file's rows; on a refusal it is closed.
void ExchangeFile::readOperExport(ClientDataSet& ds, const QByteArray& bytes, const QString& name) {
    loadBytes(ds, bytes, ExchangeTexts::BadExpFile, name);
    checkFields(ds, exportExpected(), ExchangeTexts::BadExpFile, name);
    const QString key = keyField(ds);
    // id_Oper is already required by the field list, so this test matters for files keyed by
    // id_LC_Oper.
    if (!ds.findField(key)) {
        ds.close();
        throw Error(ExchangeTexts::BadExpFile.arg(name, QStringLiteral("нет поля %1").arg(key)));
    }
}

// Beyond the field checks it makes sure that a reader can take an operation as one unbroken run of
// rows. A file without rows passes.
void ExchangeFile::readArchive(ClientDataSet& ds, const QByteArray& bytes, const QString& name) {
    loadBytes(ds, bytes, ExchangeTexts::BadArcFile, name);
    checkFields(ds, archiveExpected(), ExchangeTexts::BadArcFile, name);
    // The rows of one operation follow each other and each names its operation.
    const int idIndex = ds.fieldIndex(QStringLiteral("id_Oper"));
    QHash<qint64, int> seen;
    // Zero matches no valid id, since ids of 0 and below are refused, so the first row always
    // starts a new operation.
    qint64 previous = 0;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const Value v = ds.valueAt(r, idIndex);
        // A Null id becomes 0 and is refused together with zero and negative ones.
        const qint64 id = v.isNull() ? 0 : v.toInt();
        QString why;
        // The ids 5, 5, 7 pass. With 5, 7, 5 the third row differs from the previous 7 but was
        // seen before, so operation 5 is split and the file is refused.
        if (id <= 0)
            why = QStringLiteral("в строке %1 нет кода операции").arg(r + 1);
        else if (id != previous && seen.contains(id))
            why = QStringLiteral("строки операции %1 разнесены по файлу").arg(id);
        if (!why.isEmpty()) {
            ds.close();
            throw Error(ExchangeTexts::BadArcFile.arg(name, why));
        }
        // Updated after the test; a row entered before it would count as already seen and be
        // refused at the start of each operation.
        seen.insert(id, r);
        previous = id;
    }
}

// A file that cannot be opened throws before the dataset is touched, so ds then keeps what it
// held.
void ExchangeFile::loadOperExport(ClientDataSet& ds, const QString& path) {
    readOperExport(ds, readBytes(path), fileName(path));
}

// As with the export, the bytes are read first, and ds changes only once they are there.
void ExchangeFile::loadArchive(ClientDataSet& ds, const QString& path) {
    readArchive(ds, readBytes(path), fileName(path));
}
