#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Error.h"
#include "platform/net/CborWriter.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <limits>
#include <vector>

namespace ravel::net {

/// A frame is a 4-byte big-endian length and one CBOR item of that many bytes.
constexpr int FrameHeaderSize = 4;
constexpr quint32 MaxFrameSize = 256u * 1024u * 1024u;
/// Rows per streamed chunk of a provider answer.
constexpr int RowsPerChunk = 2000;
/// Bytes of a retry key (see Request::retryKey).
constexpr int RetryKeySize = 16;

/// The class of the error frame (request id 0) with which the server ends a logged-in session on its own,
/// its place taken by a new login after the session was long silent: unlike its other refusals, the client
/// shows the words and logs in again on a new connection at its next request.
inline constexpr QLatin1StringView SessionClosedClass{"ESessionClosed"};

/// Rows of arguments one batch call item may carry (see Request::argRows).
constexpr int MaxCallRows = 65536;
/// Rows a read in a batch may answer: its answer is one message with the batch's, not streamed.
constexpr int MaxBatchReadRows = RowsPerChunk;

/// CBOR tags of the two value kinds CBOR has no type for; each tags an integer.
constexpr quint64 TagCurrency = 40001; // ten-thousandths
constexpr quint64 TagDateTime = 40002; // milliseconds

/// A frame or message that does not follow the protocol; the connection it came on is not trusted further.
class ProtocolError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EProtocolError"); }
};

/// A frame header announcing more than the reader accepts; thrown before any of the body is kept.
class FrameTooLarge : public ProtocolError {
public:
    FrameTooLarge(quint32 length, quint32 limit);
    quint32 length() const { return m_length; }
    quint32 limit() const { return m_limit; }

private:
    quint32 m_length;
    quint32 m_limit;
};

/// What decoding one request may take in memory. The reader charges every value, text, row, parameter and
/// batch item before it keeps it (what it will hold, counted from the item's announced length), and stops
/// with RequestTooCostly as soon as the charge passes `limit`. Past `granted` it asks `more` for the rest
/// first, which raises `granted` or throws.
struct DecodeBudget {
    qint64 limit = std::numeric_limits<qint64>::max();
    qint64 granted = std::numeric_limits<qint64>::max();
    qint64 spent = 0;
    std::function<void(DecodeBudget&, qint64 needed)> more;
};

/// A well-framed request that would take more memory to decode than its budget; the frame was read whole, so
/// the connection stays usable and the request can be refused by its id.
class RequestTooCostly : public ProtocolError {
public:
    RequestTooCostly(qint64 limit, quint64 id);
    qint64 limit() const { return m_limit; }
    /// The request's id, 0 when the decoding stopped before it.
    quint64 id() const { return m_id; }

private:
    qint64 m_limit;
    quint64 m_id;
};

/// Batch: several calls, change packets and reads in one request (see Request::batch).
enum class RequestOp { Open = 1, Apply = 2, Call = 3, Batch = 4 };

/// Bytes a request was read from; they say nothing a request's fields do not, so requests compare without
/// them.
struct RequestBody {
    QByteArray bytes;
    bool operator==(const RequestBody&) const { return true; }
};

struct Request {
    quint64 id = 0;
    RequestOp op = RequestOp::Call;
    QString object;      // server object: "svc_Dict.Dic", "UNFilterApp.UnFilter"
    QString name;        // provider or method
    Params params;       // Open, Apply
    QVector<Value> args; // Call
    ChangePacket packet; // Apply
    /// Call, Apply: RetryKeySize random bytes made once per logical write and sent again unchanged when the
    /// request is retried; the server answers a key it has seen with the answer it stored, without applying
    /// the write twice. Empty: no key (not sent).
    QByteArray retryKey;
    /// Batch: its items, each a Call, an Apply or an Open with an id of its own, run by the server in order
    /// in the session's transaction. The first that fails stops the batch: a server error, a packet with row
    /// errors, or a call whose answer is not the same value as its `expect`. Levels of the held
    /// transaction that the batch opened are then rolled back. Items are never resent and carry no key.
    /// An Open reads as the items before it left the data, at most MaxBatchReadRows rows; a batch of reads
    /// alone reads them all in one snapshot.
    std::vector<Request> batch;
    /// A batch item's call: the answer that lets the batch go on (unassigned: any answer does).
    Value expect = Value::unassigned();
    /// A batch item's call made once per row of arguments, in order, each as the call with `args` would be
    /// (args stays empty): the first row that fails or answers other than `expect` stops the item and the
    /// batch (see Reply::row). All rows are of one width; empty: the one call with `args`.
    QVector<Row> argRows;
    /// A batch item's packet whose rows take their parent's key from the answer of an earlier item (its
    /// index in the batch; -1: none): the server sets that answer into the field `keyField` of every new and
    /// changed row before it checks and applies the packet (see earlierKey). Sent only when set.
    int keyFrom = -1;
    QString keyField;
    /// A keyed request as read: its bytes from after the id up to the key (see requestBody).
    RequestBody body;
    bool operator==(const Request&) const = default;
};

/// One answer message. An Open is answered by Fields, any number of Rows, then Done; every other request by
/// Done or Error alone; a Batch by a Batch of its items' answers, or by Error when refused as a whole. An
/// Open in a batch is answered by a Done that carries its fields and rows.
struct Reply {
    enum class Kind { Fields = 10, Rows = 11, Done = 12, Error = 13, Batch = 14 };
    quint64 id = 0;
    Kind kind = Kind::Done;
    QVector<FieldDef> fields; // Fields; a batch's read: Done
    RowTable rows;            // Rows; a batch's read: Done
    Value result;             // Done: a method's answer
    QVector<Value> args;      // Done: a call's arguments as the method left them (by-reference outputs);
                              // a call of many rows: the rows' answers in order, up to the one that stopped

    Params params;            // Done: an open's or apply's parameters as the provider left them
    ApplyResult apply;        // Done: an apply's answer
    QString errorClass;       // Error
    QString errorMessage;     // Error
    int row = -1;             // Error of a call of many rows: the row (from 0) that failed
    /// Batch: one Done or Error per item in order, up to the item that stopped it.
    std::vector<Reply> items;
    bool operator==(const Reply&) const = default;
};

/// What an answer need not carry back. A server marks, before it sends, each stored row that is its change's
/// new row exactly (the usual case), and drops a call's arguments and an apply's parameters that come back
/// as they went; the client puts them back from its request (restoreEchoes), so that a caller of either side
/// sees the whole answer.
void markEchoes(Reply& reply, const Request& request);
void restoreEchoes(Reply& reply, const Request& request);

/// The key a batch item at index `at` takes from an earlier item's answer (Request::keyFrom), and the column
/// of its packet it goes into; `refusal` says why it cannot when the item named is not an earlier one or was
/// not answered by a whole number above zero, or the packet has no such field. `answers` are the batch's
/// answers so far; an item taking no key gets column -1 and no refusal.
struct EarlierKey {
    qint64 key = 0;
    int column = -1;
    QString refusal;
};
EarlierKey earlierKey(const Request& item, size_t at, const std::vector<Reply>& answers);
/// Sets the key into its column of every new and changed row of the packet.
void setEarlierKey(ChangePacket& packet, const EarlierKey& key);

/// A method call as a batch item: the answer `expect` lets the batch go on (unassigned: any).
Request callRequest(const QString& method, QVector<Value> args, const Value& expect = Value::unassigned());
/// A method called once per row of arguments as one batch item (Request::argRows).
Request callRowsRequest(const QString& method, QVector<Row> rows, const Value& expect = Value::unassigned());
/// A provider's read as a batch item.
Request openRequest(const QString& provider, Params params);

QByteArray encodeRequest(const Request& r);
/// What a request says but its id and retry key, as encodeRequest writes it: the bytes it was read from when
/// it was read with a key, else written afresh. A retry's body is its first send's.
QByteArray requestBody(const Request& r);
Request decodeRequest(const QByteArray& cbor); // throws ProtocolError
/// As decodeRequest, charging what it keeps to `budget` (throws RequestTooCostly past its limit).
Request decodeRequest(const QByteArray& cbor, DecodeBudget& budget);
/// The id of a request read no further than it; 0 when the message does not start as a request does.
quint64 peekRequestId(const QByteArray& cbor);
QByteArray encodeReply(const Reply& r);
Reply decodeReply(const QByteArray& cbor); // throws ProtocolError
/// As decodeReply, a Rows reply's rows appended to `rows` (left as they were when it throws) instead of
/// the reply's own, so that a streamed answer is decoded into one table without copies.
Reply decodeReply(const QByteArray& cbor, RowTable& rows);

/// Prefixes the payload with its length.
QByteArray frame(const QByteArray& payload);
/// frame(encodeRequest(r)), written once into its frame, not copied behind the length.
QByteArray frameRequest(const Request& r);
/// frame(encodeReply(r)), likewise.
QByteArray frameReply(const Reply& r);

/// A Rows reply written cell by cell straight into its frame, for a sender streaming rows from a cursor
/// without building a Row per line; it decodes as any Rows reply. Text must be valid UTF-8 (utf8() checks).
class RowsFrame {
public:
    explicit RowsFrame(quint64 id);
    RowsFrame(const RowsFrame&) = delete;
    RowsFrame& operator=(const RowsFrame&) = delete;

    void beginRow(int width) { m_w.startArray(quint64(width)); }
    void endRow() {
        m_w.endArray();
        ++m_rows;
    }
    void null() { m_w.append(nullptr); }
    void boolean(bool b) { m_w.append(b); }
    void integer(qint64 i) { m_w.append(i); }
    void real(double d) { m_w.append(d); }
    void currency(qint64 units) {
        m_w.append(QCborTag(TagCurrency));
        m_w.append(units);
    }
    void dateTime(qint64 ms) {
        m_w.append(QCborTag(TagDateTime));
        m_w.append(ms);
    }
    void bytes(const char* data, qsizetype size) { m_w.appendByteString(data, size); }
    /// False, and nothing written, when the bytes are not well-formed UTF-8.
    bool utf8(const char* text, qsizetype size);
    void value(const Value& v);

    int rows() const { return m_rows; }
    /// Bytes written so far.
    qsizetype size() const { return m_w.size(); }
    /// The frame with the rows so far; the writer starts over, empty, for the next chunk.
    QByteArray take();

private:
    void start();

    quint64 m_id;
    CborWriter m_w;
    int m_rows = 0;
};

/// Whether the bytes are UTF-8 as CBOR requires of a text: no overlongs, no surrogates, nothing past
/// U+10FFFF, no sequence cut short.
bool isWellFormedUtf8(const char* text, qsizetype size);

/// Cuts a byte stream into frame payloads.
class FrameReader {
public:
    explicit FrameReader(quint32 maxFrameSize = MaxFrameSize) : m_max(maxFrameSize) {}
    void feed(const QByteArray& bytes) { m_buffer.append(bytes); }
    /// Takes the next whole payload; false when more bytes are needed. Throws FrameTooLarge on a length
    /// over the limit (checked as soon as the header is in), ProtocolError on a zero length.
    bool next(QByteArray* payload);
    /// Bytes of a frame not yet complete (0 between frames).
    qsizetype pending() const { return m_buffer.size() - m_pos; }
    /// The length the next frame announced once its header is in (0 before); not checked against the limit.
    quint32 announced() const;
    /// Makes room for the whole of the frame whose header is in, so that its bytes are not copied as the
    /// buffer grows; nothing before the header or over the limit.
    void reserveAnnounced();
    quint32 maxFrameSize() const { return m_max; }
    void setMaxFrameSize(quint32 max) { m_max = max; }

private:
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint32 m_max;
};

} // namespace ravel::net
