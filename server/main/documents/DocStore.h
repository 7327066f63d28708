#pragma once

#include "common/Funcs.h"
#include "platform/data/Value.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"

#include <QLatin1StringView>
#include <QString>
#include <QVector>
#include <map>
#include <optional>
#include <utility>

namespace ravel {
class PackedLayout;
}

namespace ravel::server {

class Session;

/// One of the nine printable document kinds: every kind keeps its header in Doc_Doc and its lines in
/// Doc_Ware, told apart by DocType.
struct DocStoreKind {
    int type;                    // Doc_Doc.DocType, the document list's "Type"
    int numberingCode;           // the first argument of "GetDoc_Num2"
    QLatin1StringView key;       // the key parameter without "@", the lines' stamp field
    QLatin1StringView headerKey; // the header provider's key field
    QLatin1StringView lineKey;   // the lines provider's key field (empty: a kind without lines)
    const char* listName;        // the document list's "DocName"
    QLatin1StringView listFlag;  // the document list's parameter choosing the kind
};

namespace dockind {
extern const DocStoreKind Bill;
extern const DocStoreKind OffsetAct;
extern const DocStoreKind VatInvoice;
extern const DocStoreKind CompletionAct;
extern const DocStoreKind Invoice;
extern const DocStoreKind CashReceipt;
extern const DocStoreKind PowerOfAttorney;
extern const DocStoreKind ConsignmentNote;
extern const DocStoreKind WarehouseOrder;
/// The nine kinds in the order of their "Type".
const QVector<const DocStoreKind*>& all();
/// The kind of a "Type" or of a numbering code; nullptr for none.
const DocStoreKind* ofType(qint64 type);
const DocStoreKind* ofNumberingCode(qint64 code);
} // namespace dockind

/// How a value a save method sends becomes a Doc_Doc column.
enum class DocConv {
    Text,  // trimmed, cut to the column's size, Null when blank
    Whole, // a whole number (BIK, INN, counts), Null when empty
    Money, // ten-thousandths
    Date,  // milliseconds
};

/// One header column a save method writes: the Doc_Doc column, how, and its size for texts.
struct DocColumn {
    const char* column;
    DocConv conv;
    int size = 0;
};

/// What a save method writes: columns with their stored values.
using DocValues = QVector<std::pair<QString, Value>>;

/// Where a save method's arguments stand: the operation, creator, organisation and currency (-1: the
/// method has none) and the other header columns. Argument 0 is always the document's id.
struct DocSaveArgs {
    int oper;
    int creator;
    int org = -1;
    int currency = -1;
    QVector<std::pair<int, DocColumn>> columns;
};

/// The document a save names, once its right is checked.
struct DocTarget {
    qint64 id = -1; // -1: a new document
    qint64 business = 0;
    qint64 oper = 0;
};

/// A header provider field and the SQL expression that yields it (over Doc_Doc d, Crn_Currency c and
/// Bsn_Business b of the document's currency and business).
struct DocHeaderField {
    SqlField field;
    QString expr;
};

/// The machinery every document kind shares: the document a save names and its right, the header write, the
/// numbers, the header and lines providers.
class DocStore {
public:
    /// The right documents need, in the document's business.
    static constexpr int Right = func::Documents;

    /// The document a save method names by id (Null or <= 0: a new one) and the operation sent with it.
    /// The business is never the client's: a new document takes its operation's, an existing one keeps its
    /// own, and must then be sent with its own operation. nullopt when the session user lacks the right
    /// there (the method answers -1); a document of another kind, a missing one or a missing operation is a
    /// server error.
    static std::optional<DocTarget> target(Session& s, const DocStoreKind& kind, const Value& id,
                                           const Value& oper, const QString& method);
    /// The creator a save sends: Null or the session user; another user's id is a server error.
    static void checkCreator(Session& s, const Value& creator);
    /// The organisation and currency of a document lie in its business (a shared currency too); ids <= 0
    /// are none. Answers them as stored (Null for none).
    static Value orgOf(Session& s, const DocTarget& t, const Value& org);
    static Value currencyOf(Session& s, const DocTarget& t, const Value& currency);

    /// A sent value as the column keeps it; what names it in a refusal.
    static Value stored(const DocColumn& c, const Value& v, const QString& what);
    /// The columns of args (argument i of cols[i] at its index) as stored.
    static DocValues fromArgs(const QVector<std::pair<int, DocColumn>>& cols, const QVector<Value>& args,
                              const QString& method);

    /// Inserts or updates the header. A new document gets its kind, operation, business, the session user
    /// as creator and the moment; its number ("Doc_Num" among values) when blank or held by another document
    /// of its kind in the business becomes the next free one, which is written back into *number. Answers
    /// the document's id.
    static qint64 save(Session& s, const DocStoreKind& kind, const DocTarget& t, DocValues values,
                       Value* number = nullptr);

    /// A save method sending its header as arguments: the document checked by target(), the creator, the
    /// organisation and currency, the header stored; the id (argument 0 by reference too) or -1 without
    /// the right. A number handed out in place of the one sent goes back in its argument.
    static Value saveArgs(Session& s, QVector<Value>& a, const DocStoreKind& kind, const QString& method,
                          const DocSaveArgs& spec);

    /// A save method sending its header packed (document id, record, organisation, all by reference): the
    /// record read by unpack (a malformed one is a server error before anything is read), its fields stored
    /// by their slots (texts, dates, whole numbers, "VAT" as money), the operation, creator and currency
    /// taken from it and checked as saveArgs() does. A number handed out in place of the one sent is
    /// written back into the record.
    static Value savePacked(Session& s, QVector<Value>& a, const DocStoreKind& kind, const QString& method,
                            const PackedLayout& layout,
                            std::map<QString, Value> (*unpack)(const Value& packed));

    /// The greatest whole number of the kind's documents in the business plus one, as text.
    static QString nextNumber(Session& s, int type, qint64 business);

    /// The fields every header provider starts with: key, operation, business, creator, organisation,
    /// currency, creation moment, Disabled, number and date.
    static QVector<DocHeaderField> commonFields(const DocStoreKind& kind);
    /// The joined fields of the document's currency: "DocCurName" (of nameSize characters),
    /// "DocCurPartName", "id_DocCur_1", "Def", "NumberCode".
    static QVector<DocHeaderField> currencyFields(int nameSize);
    static DocHeaderField text(const char* name, int size);
    static DocHeaderField whole(const char* name);
    static DocHeaderField money(const char* name);
    /// A VAT rate: money with two decimals, so that it prints as a number and 0 as the words of no VAT.
    static DocHeaderField rate(const char* name);
    static DocHeaderField date(const char* name);
    /// The header provider of a kind: one row by its key parameter, opened by holders of the right in the
    /// document's business.
    static ProviderDef headerProvider(const QLatin1StringView& name, const DocStoreKind& kind,
                                      const QVector<DocHeaderField>& fields);
    /// The lines provider of a kind: the key, the stamp and the given Doc_Ware fields ("SummWare" as money),
    /// all written by change packets stamped with documents of this kind the user may write.
    static ProviderDef linesProvider(const QLatin1StringView& name, const DocStoreKind& kind,
                                     const QVector<SqlField>& lineFields);

    /// The save method's registration: the right in the business of the operation of argument operArg.
    static Access saveAccess(int operArg);
    /// The same for a method whose operation travels inside a packed record: the right in the business
    /// of the existing document of argument 0 (a new one is judged by the handler, through target()).
    static Access saveAccessOfDocument();
};

} // namespace ravel::server
