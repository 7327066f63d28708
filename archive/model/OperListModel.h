#pragma once

#include "archive/model/OperListKinds.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QObject>

class DataModule;

/// An operation-list report without its widgets: its rows ("dsArcOld", or "dsMinus", "dsFoget", "dsSelf"),
/// the list of users who created them with their counts, and the narrowing of the rows to one user.
class OperListModel : public QObject {
    Q_OBJECT
public:
    OperListModel(DataModule& dm, OperList list, QObject* parent = nullptr);

    const OperListKind& kind() const { return m_kind; }
    /// The rows of an "dsArcOld" list (the archive frame writes its parameters).
    ravel::ClientDataSet cdsArcOld;
    /// The rows of a list with a provider of its own.
    ravel::ClientDataSet cdsMinus;
    /// "id_User" (the key as text), "FIO", "Cnt"; the last row "Все операции".
    ravel::ClientDataSet cdsUser;

    ravel::ClientDataSet& rows() {
        return m_kind.source == OperListKind::Source::ArcOld ? cdsArcOld : cdsMinus;
    }
    /// The archive's parameter record of an "dsArcOld" list: the criterion, the business and the days.
    TParamBlnc listParams(const ravel::Value& business, const QDate& from, const QDate& to) const;
    /// Reads a list with its own provider: the days [from, to + 1).
    void LoadOwn(const ravel::Value& business, const QDate& from, const QDate& to);
    /// The users of the rows (all of them, whatever filter stands), then "Все операции"; stands on the first.
    void FillUserList();
    /// Narrows the rows to the current user row's: its key, or an empty key; "Все операции" narrows nothing.
    void ChooseUser();
    /// Shows every row again.
    void ShowAllUsers();
    const QString& userKey() const { return m_userKey; }

private:
    bool passesUser(ravel::ClientDataSet& ds) const;
    void refilter();

    DataModule& m_dm;
    const OperListKind& m_kind;
    QString m_userKey;
    bool m_narrowed = false;
    QString m_chosen;
};
