#pragma once

#include "common/OperImportPack.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

class DataModule;

/// The import window without its widgets: the loaded export file, the map of its extra fields onto the
/// target business's, the import itself in one server transaction, the answer list and its file.
class OperImpModel : public QObject {
    Q_OBJECT
public:
    explicit OperImpModel(DataModule& dm, QObject* parent = nullptr);

    ravel::ClientDataSet cdsExp;
    /// The answer list: the operation created here and the file's key it came from.
    ravel::ClientDataSet cdsLog;
    /// The replicators of the chosen business ("dsRPList").
    ravel::ClientDataSet cdsRPList;
    ravel::ClientDataSet cdsExtDataDict;

    struct Result {
        QVector<qint64> created;
        int already = 0; // operations the business had imported from this sender before
        /// Operations of the file counted as the file holds them (header rows aside).
        int inFile = 0;
        /// Each operation of the file not created, named by its number and date, and why.
        QStringList notImported;
    };

    /// Reads and checks the file (ExchangeFile); the key field follows from its fields.
    void LoadFile(const QString& path);
    const QString& keyField() const { return m_key; }
    /// A file of this system's own export (keyed by its operation ids), not a remote sender's.
    bool ownFile() const { return m_key == QStringLiteral("id_Oper"); }
    void OpenReplicators(qint64 business);

    /// Maps the file's extra fields onto the business's by the titles of the file's header rows.
    void BuildExtDataMap(qint64 business);
    /// The type and number in the target business of a file field ("Str3"); {0, 0} when not imported.
    QPair<int, int> mappedField(const QString& field) const;
    /// Every row carries the first row's business.
    bool OneBusiness() const;
    /// Creates the file's operations in the business in one server transaction, a few hundred operations
    /// a call, each on its own date; on any failure it is rolled back and the error, naming the operation
    /// and the reason, goes on (nothing stays half-written).
    Result Import(qint64 business, const ravel::Value& replicator);
    /// Operations a call carries (OperImportPack::Chunk unless set).
    void SetChunk(int operations) { m_chunk = operations > 0 ? operations : OperImportPack::Chunk; }
    /// Visas the operations created; answers how many the server refused.
    int VisaAll();
    void SaveAnswer(const QString& path) const;

private:
    struct Chunk;
    QVector<QVector<int>> operations() const;
    /// The rows no operation is made of (no number, or the mirrored side alone), as Result::notImported.
    QStringList unusableRows() const;
    /// "№ 12 от 05.03.2023": an operation of the file as the user finds it in the sender's archive.
    static QString operationName(const ravel::Value& key, const ravel::Value& date);
    /// Puts the operation of these rows of the file, its lines and extra values into the chunk.
    void addOperation(const QVector<int>& rows, Chunk& chunk) const;
    /// Sends the chunk in one call ("DCh_Oper"), takes its answers and empties it.
    void send(Chunk& chunk, qint64 business, const ravel::Value& replicator, Result& result);

    DataModule& m_dm;
    QString m_key;
    int m_chunk = OperImportPack::Chunk;
    QHash<QString, QPair<int, int>> m_map; // file field (upper case) -> (type, number)
};
