#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
} // namespace ravel

/// One accrual line as its dialog shows and sends it: a fixed sum in a currency, or a percentage.
struct ApnLine {
    ravel::Value id = -1;
    ravel::Value group;
    ravel::Value account;
    QString accountName;
    bool percent = false;
    ravel::Value sum;
    ravel::Value currency;
    ravel::Value rate;
};

/// An accrual group as its dialog shows it.
struct ApnGroup {
    QString name;
    QString day; // empty when the group has none
};

/// One entry of a dialog's list: the text shown and the id behind it.
struct ApnChoice {
    QString text;
    qint64 id = 0;
};

/// The accrual groups of a business ("dsAPN") and the lines of a group ("dsAPMItem"), their saves and
/// deletions with the server's answers read.
class ApnListModel {
public:
    explicit ApnListModel(DataModule& session) : m_session(session) {}

    void bindGroups(ravel::ClientDataSet& groups) const;
    void openGroups(ravel::ClientDataSet& groups, qint64 business) const;
    void bindLines(ravel::ClientDataSet& lines) const;
    void openLines(ravel::ClientDataSet& lines, const ravel::Value& group) const;

    /// "dsAPNProp": the stored group; false when the server holds none.
    bool loadGroup(const ravel::Value& id, ApnGroup& group) const;
    /// The groups a line may belong to ("dsAPN") and the currencies its sum is paid in ("dsCur2").
    QVector<ApnChoice> groupChoices(qint64 business) const;
    QVector<ApnChoice> currencyChoices(qint64 business) const;
    static ModelCheck checkGroup(const QString& name, const QString& day);
    /// "APN_ObjEdit": the group's id, Null when refused.
    ravel::Value saveGroup(const ravel::Value& id, qint64 business, int day, const QString& name) const;
    bool removeGroup(const ravel::Value& id) const;

    /// The stored line (id -1: a new line of the group); false when the server holds none.
    bool loadLine(ApnLine& line) const;
    /// A fixed line needs its sum and currency, a percentage line its rate; a sum or rate that is no number
    /// is refused naming its field, never sent as none (the server's answer to that names no cause).
    static ModelCheck checkLine(const ApnLine& line, const QString& sumText, const QString& rateText);
    /// "APN_AccListEdit" with the other kind's values Null: the line's id, Null when refused.
    ravel::Value saveLine(const ApnLine& line) const;
    bool removeLine(const ravel::Value& id) const;

private:
    QVector<ApnChoice> choices(const QString& provider,
                               const QVector<std::pair<QString, ravel::Value>>& params, const QString& key,
                               const QString& shown) const;

    DataModule& m_session;
};

// The controls the checks name.
namespace apnctl {
inline const QString Name = QStringLiteral("edName");
inline const QString Day = QStringLiteral("edDayNum");
inline const QString Group = QStringLiteral("cbGroup");
inline const QString Account = QStringLiteral("edAcc");
inline const QString Sum = QStringLiteral("edSumm");
inline const QString Currency = QStringLiteral("cbCurrency");
inline const QString Rate = QStringLiteral("edPrc");
} // namespace apnctl
