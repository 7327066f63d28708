#pragma once

#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>

class DataModule;

/// The archiving window without its widgets: the archiving runs of a business, a new run, the deletion of
/// one run, archive files of at most 400 operations and the restore of such files.
class ArcOperModel : public QObject {
    Q_OBJECT
public:
    static constexpr int OpersPerFile = 400;
    /// Part files whose rows one provider read brings.
    static constexpr int PartsPerRead = 25;

    explicit ArcOperModel(DataModule& dm, QObject* parent = nullptr);

    /// The runs of the business ("dsArc_OPList").
    ravel::ClientDataSet cdsList;
    /// Archived operations by archive number ("dsOldOperList"): what a file holds.
    ravel::ClientDataSet cdsOld;
    /// The file being restored.
    ravel::ClientDataSet cdsFile;

    void SetBusiness(qint64 business);
    qint64 business() const { return m_business; }
    /// Reads the runs again and returns to the run that was current.
    void Reload();
    bool hasRuns() const { return cdsList.active() && !cdsList.isEmpty(); }
    qint64 currentRun() const;

    /// Archives the operations created before the day in one run; answers the run (0: nothing to archive).
    /// A failure leaves every operation live and goes on as an error.
    qint64 Archive(const QDate& before);
    /// Deletes the run with its operations and reads the runs again.
    void ClearRun(qint64 id_Arc);

    struct Count {
        qint64 first = 0;
        qint64 count = 0; // archive numbers from the first to the last
    };
    Count CountArchived();
    /// Writes the business's archived operations into the chosen file, or into part files of at most
    /// OpersPerFile numbers beside it when there are more; answers the files written.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    QStringList ExportFiles(const QString& chosen, const Count& count, const Progress& progress = {});
    /// The file of the numbers p..last beside the chosen one: "<base> p_last<ext>".
    static QString partFileName(const QString& chosen, qint64 p, qint64 last);

    /// Restores the operations of one archive file in one server transaction; answers how many. An
    /// operation restored before, a server refusal or a bad file rolls the whole file back and goes on as
    /// an error with the user's text.
    int RestoreFile(const QString& path, const Progress& progress = {});

    static QDate defaultArcDate(const QDate& today) { return today.addMonths(-3); }
    static QString defaultExportName(const QDateTime& now);

private:
    DataModule& m_dm;
    qint64 m_business = -1;
};
