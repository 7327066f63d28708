#pragma once

#include "core/model/ModelCheck.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>

class DataModule;
#include <functional>

/// What the two return wizards share without their windows: the loaded operation's header (edited in the
/// client only) and its lines with the quantities to return, all of each line at first.
class WizBackModel {
public:
    explicit WizBackModel(DataModule& session);
    virtual ~WizBackModel() = default;

    ravel::ClientDataSet cdsOperFin;
    ravel::ClientDataSet cdsOperWare;
    /// -1 while saving; then the last operation the save wrote.
    qint64 FID_Oper = 0;
    /// The operation's own currency as loaded, before the client's edit of the header.
    ravel::Value loadedCurOper;

    /// Loads the operation; one of the wrong direction or without a representative raises notText.
    void load(qint64 id_Oper, bool incoming, const QString& notText, const QString& comment);

    ravel::Value header(const char* name) const;
    /// The header value as an integer, an empty one as 0.
    qint64 headerInt(const char* name) const;
    bool settled() const { return !header("Id_CurrencySys").isNull(); }

    void setBackAmount(double amount);
    void deleteCurrent();
    /// The total of the returned sums.
    double backTotal() const;

    /// The checks of the lines; a failing line stays current.
    ModelCheck validateLines();

protected:
    double lineValue(const char* field) const;
    ravel::Value lineField(const char* field) const;
    void postLines();

    /// The return's header: a correcting ware operation of the loaded one's business, representative and
    /// warehouse; the caller sets the currencies.
    WizHeader backHeader(bool incoming, const QString& comment) const;
    /// Calls line for every line, then goes back to the first one.
    void forEachLine(const std::function<void()>& line);
    /// Posts the lines and runs write in one server transaction; FID_Oper is -1 meanwhile and then the id
    /// write answers. A failure rolls back, gives FID_Oper its former value and goes on.
    bool saveInTransaction(const std::function<qint64()>& write);

    DataModule& m_session;
    WizOper m_oper;

private:
    /// The quantity to return by line (the line's "BackAmount").
    QHash<qint64, double> m_back;
};
