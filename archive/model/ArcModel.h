#pragma once

#include "archive/model/ArcMenuState.h"
#include "core/model/TIDList.h"
#include "core/model/TParamBlnc.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QObject>
#include <QSet>

class DataModule;

/// The archive frame without its widgets: the archive rows ("dsArc2") of a business and period, the rows
/// of named operations for the refresh of changed rows ("dsArcBy_Ones"), the extra-data dictionary, the
/// parameters and the menus' choices, the answers to the editors' messages.
class ArcModel : public QObject {
    Q_OBJECT
public:
    /// A Dig or Str column retitled or hidden by the business's extra-data dictionary.
    struct ExtColumn {
        QString field;
        bool visible = false;
        QString title;
    };

    explicit ArcModel(DataModule& dm, QObject* parent = nullptr);

    ravel::ClientDataSet cdsArc;
    ravel::ClientDataSet cdsArcBy_Ones;
    ravel::ClientDataSet cdsExtDataDict;

    /// The dataset the frame shows (cdsArc unless a host puts another one there).
    ravel::ClientDataSet* dataSet() const { return m_ds; }
    void setDataSet(ravel::ClientDataSet* ds) { m_ds = ds ? ds : &cdsArc; }
    bool showsOwnRows() const { return m_ds == &cdsArc; }

    ravel::Value FBusiness;
    ravel::Value FParentOper;
    bool FReopenEnabled = true;
    bool FReadOnly = false;
    bool FBatchRunning = false;
    TIDList FChangedOpers;
    ArcMenuState menus;
    QDate dtFrom = QDate::currentDate();
    QDate dtTo = QDate::currentDate();
    /// The dates stand apart from the period the shown rows were read for (the date menu and the date
    /// edits change only the dates): the rows of the dates come with the next refresh.
    bool periodPending() const;

    /// Copies the record into the dates and the parameters, then SetBusiness (its answer); opens nothing.
    bool SetParams(const TParamBlnc& params);
    /// Sets the business; on a change loads its dictionary into dictionary() and answers true.
    bool SetBusiness(const ravel::Value& business);
    const QVector<ExtColumn>& dictionary() const { return m_dictionary; }
    /// Whether a business was ever set (the first SetBusiness always loads).
    bool businessSet() const { return m_businessSet; }
    /// Writes the menus into the parameters, then Reopen.
    void Refresh(qint64 id_Oper, bool is_Mirr);
    /// Reads the rows again and stands on (id_Oper, is_Mirr), -1 the current row's operation; else on the
    /// same record number, or the last row when fewer remain.
    void Reopen(qint64 id_Oper, bool is_Mirr);
    /// The checker filter of the user menu, as the dataset's base filter; answers its text.
    QString ApplyLocalFilter();
    const QString& localFilter() const { return m_localFilter; }

    /// The rows of the changed operations (the remembered ones and id_Oper) fetched again in place of their
    /// old rows; with FArcOptim off, or over a host's own rows, the whole list is read again instead.
    void RefreshChangedRows(qint64 id_Oper, bool is_Mirr);
    /// Removes the local rows of an operation (nothing is sent).
    void DeleteOperRows(qint64 id_Oper);
    /// Clears the visa of the local rows of an operation (nothing is sent).
    void ClearVisaInRows(qint64 id_Oper);
    /// The same for many operations in one pass over the rows; the current row stays where it was.
    void ClearVisaInRows(const QSet<qint64>& opers);

    // The editors' messages; each answers whether the frame refreshed (and so clears its selection).
    bool OperChanged(qint64 wParam, qint64 lParam);
    void StopBatch() { FBatchRunning = false; }
    void ClearChanged() { FChangedOpers.clear(); }
    bool RefreshRequested(qint64 wParam, qint64 lParam);
    void OperDeleted(qint64 wParam);

    /// "Всего записей: " and the count; empty while the rows are closed.
    QString recordCountText() const;

    /// Whether the user holds the right func in the business (Null: in any).
    bool holdsRight(int func, const ravel::Value& business) const;
    /// Puts the operations of the visible rows into a buffer (names::id::LocalBuffer: the temporary one).
    void addToBuffer(const QVector<int>& rows, qint64 id_Buff);
    /// Takes the operations of the visible rows out of the shown buffer.
    void deleteFromBuffer(const QVector<int>& rows);

Q_SIGNALS:
    /// After every reopen, refresh of changed rows and deletion message, with the operation to stand on.
    void afterRefresh(qint64 id_Oper);

private:
    QDate m_readFrom;
    QDate m_readTo;
    void writeSetParam(const QString& name, const ravel::Value& v);
    void positionOn(qint64 id_Oper, bool is_Mirr, int recNo);
    void appendRows(const ravel::ClientDataSet& from);
    void removeOperRows(const QList<qint64>& opers);
    bool passesChecker(ravel::ClientDataSet& ds) const;

    DataModule& m_dm;
    ravel::ClientDataSet* m_ds = &cdsArc;
    QVector<ExtColumn> m_dictionary;
    QString m_localFilter;
    ArcMenuState::User m_filteredUser = ArcMenuState::User::All;
    bool m_businessSet = false;
};

/// The calculated fields of an archive row: profitability and the incoming and outgoing sums.
void ArcCalcFields(ravel::ClientDataSet& ds);
