#pragma once

#include "archive/model/ArcMenuState.h"
#include "core/model/TBlnDetailData.h"
#include "platform/data/ClientDataSet.h"

#include <QObject>
#include <QPair>
#include <QVector>

class DataModule;

/// The light archive frame without its widgets: the rows of one balance cell ("dsBlnDetail") or of a
/// dataset the host binds, the extra-data dictionary, the local filter of the three menus and the reload
/// that keeps the position.
class ArcLiteModel : public QObject {
    Q_OBJECT
public:
    /// A Dig, Str or Date column retitled or hidden by the business's dictionary.
    struct ExtColumn {
        QString field; // upper case
        bool visible = false;
        QString title;
    };

    explicit ArcLiteModel(DataModule& dm, QObject* parent = nullptr);

    ravel::ClientDataSet cdsArcLite;
    ravel::ClientDataSet cdsExtDataDict;
    ArcMenuState menus;

    ravel::ClientDataSet* dataSet() const { return m_ds; }
    /// The dataset shown (nullptr: cdsArcLite again); the local filter moves with it.
    void setDataSet(ravel::ClientDataSet* ds);

    /// Reads the business's extra-data dictionary (closed again on every path).
    QVector<ExtColumn> ReadDictionary(const ravel::Value& business);
    /// Opens cdsArcLite for one balance cell: its day range and categories; then the local filter.
    void LoadBlnDetail(const TBlnDetailData& record);
    /// The filter text of the menus; the rows are narrowed by the same conditions.
    QString ApplyLocalFilter();
    /// Reads the rows again and stands on the operation (-1: the current row's), else on the same record
    /// number, else on the last row. Nothing for the temporary buffer's rows.
    void Reopen(qint64 id_Oper);
    QString recordCountText() const;

    /// Whether the user holds the right func in some business.
    bool holdsRight(int func) const;
    /// Whether the operation's processing is the user's own (checker: its id_UserChecker).
    bool isMine(const ravel::Value& checker) const;
    /// Puts the operations of the visible rows into a buffer (names::id::LocalBuffer: the temporary one).
    void addToBuffer(const QVector<int>& rows, qint64 id_Buff);
    /// Takes the operations of the visible rows out of the shown buffer.
    void deleteFromBuffer(const QVector<int>& rows);
    /// Removes the current operation's visa through OperStateService, the editors' and the archive's one
    /// rule; false when the server refused.
    bool unVisaCurrent();

    /// Whether the processing actions take operations of the kind.
    static bool processedKind(int kind);
    /// Each row action's enabled state for the current row, single: at most one row selected. Every
    /// action of the frame that depends on the rows is named.
    QVector<QPair<QString, bool>> actionStates(bool single) const;

private:
    bool passes(ravel::ClientDataSet& ds) const;

    DataModule& m_dm;
    ravel::ClientDataSet* m_ds = &cdsArcLite;
};
