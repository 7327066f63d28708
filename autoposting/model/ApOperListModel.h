#pragma once

#include "archive/model/BatchVisa.h"
#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>
#include <exception>

class DataModule;

/// The operations a saved source operation generates ("dsDoFilter"), in the order the user gives them
/// ("ForOrd"), and their creation: each operation's header and ware lines in one server transaction, so
/// that a refused header or line leaves nothing of its operation; created rows leave the list, so creating
/// again never repeats them.
class ApOperListModel {
public:
    explicit ApOperListModel(DataModule& session);

    struct Created {
        qint64 id;
        int kind;
    };
    struct Result {
        QVector<Created> created;
        /// Why the run stopped at a row; empty when every row was created.
        QString failure;
        /// The error that stopped it, when one did (not a refusal answered in words), and the row's words
        /// to put before it.
        std::exception_ptr error;
        QString errorHead;
    };

    /// Reads the list for the source operation, leaves out the extra-data parameter rows and numbers the
    /// rest in the server's order.
    void build(qint64 sourceOper);
    ravel::ClientDataSet& rows() { return m_rows; }
    /// The business of the last row read; 0 for an empty list.
    qint64 business() const { return m_business; }

    /// One extra-data parameter of the list's business: the column it names ("Dig3"; empty for a date,
    /// which has no column), whether it is shown and its title.
    struct ExtColumn {
        QString field;
        bool visible;
        QString title;
    };
    /// The extra-data dictionary of the business ("dsExtDataDict").
    QVector<ExtColumn> extColumns(qint64 business) const;

    /// Exchanges the order of the current row with the row above (-1) or below (+1).
    void move(int step);
    /// Drops the current row and numbers the rest 1, 2, ... in their order.
    void removeCurrent();
    /// Creates the operations in order, stopping at the first refusal.
    Result create();
    /// Visas the created operations in their order by the batch visa, as "Визировать выделенное" of the
    /// archive does: a refusal is named and asked about (goOn), an operation only its editor judges goes to
    /// inEditor.
    VisaRun visa(const QVector<Created>& created, const BatchVisa::EditorVisa& inEditor,
                 const BatchVisa::GoOn& goOn, const BatchVisa::Progress& progress = {});

    /// The list's cell of field in a visible row lacks a value the operation needs (a red frame): the
    /// counterparty of a representative, the business, the essence, a distribution of an operation whose
    /// essence is not 0 (none counts as 0), the other object.
    static bool missingValue(const ravel::ClientDataSet& rows, int visibleRow, const QString& field);

private:
    QString createTemplate(const ravel::Value& objItem, qint64& id);
    void renumber();

    DataModule& m_session;
    ravel::ClientDataSet m_rows;
    qint64 m_source = -1;
    qint64 m_business = 0;
};

namespace genfield {
inline const QString Order = QStringLiteral("ForOrd");
inline const QString Template = QStringLiteral("id_ObjItem");
inline const QString Kind = QStringLiteral("OperVid");
inline const QString OrderIndex = QStringLiteral("ixForOrd");
} // namespace genfield
