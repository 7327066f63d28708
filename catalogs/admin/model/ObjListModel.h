#pragma once

#include "core/model/TParamBlnc.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <QVector>

class DataModule;

/// The catalog objects and groups of several kinds a report or a rights page is limited to, without the
/// frame: the kinds offered, the rows (kind, id, name) in the order added, the limit of rows, the names
/// asked of the server, and the rows kept per window and business in the per-user store. Server calls go
/// to the session's main connection. TfObjList lays it out, runs the choosers and asks the questions.
class ObjListModel {
public:
    explicit ObjListModel(DataModule& session);
    ObjListModel(const ObjListModel&) = delete;
    ObjListModel& operator=(const ObjListModel&) = delete;

    /// Starts an empty list of the kinds (bit n: kind n) for the business, at most maxCount rows (-1: no
    /// limit), kept in the store when asked. False, the rows kept, when the same kinds and business are set
    /// up already with room for more.
    bool init(quint16 kinds, const ravel::Value& bsn, int maxCount, bool keepInStore);
    quint16 kinds() const { return m_kinds; }
    const ravel::Value& business() const { return m_bsn; }
    int maxCount() const { return m_maxCount; }
    /// The kinds the add menu offers, in its order.
    QVector<int> menuKinds() const;
    /// The kind's caption in the add menu, empty for a kind not offered.
    static QString kindName(int kind);

    int count() const;
    /// Moves the cursor to the row when there is one.
    bool contains(int kind, const ravel::Value& id);
    /// Adds an object under the name the server gives it; false, nothing added, when it is listed already,
    /// its kind has no name on the server or the server names none (an object the user does not see).
    bool addObject(int kind, const ravel::Value& id);
    /// Adds an object a chooser gave; false when it is listed already.
    bool addChosen(int kind, const ravel::Value& id, const QString& name);
    /// Takes the business and adds the accounts, warehouses, counterparties and their groups the balance
    /// parameters name.
    void fillFromParamBlnc(const TParamBlnc& params);
    /// The ids of one kind, "7,12,30" in list order; Null when none.
    ravel::Value idList(int kind) const;
    /// The names of the rows in list order.
    QStringList names() const;

    /// The current row's kind, id and number (1-based).
    int currentKind() const;
    ravel::Value currentId() const;
    int currentRow() const;
    /// Puts another object of the row's kind in its place; false, the row and the cursor as they were,
    /// when that object is listed already.
    bool replaceRow(int recNo, const ravel::Value& id, const QString& name);
    /// The question asked before the current row goes.
    QString deleteQuestion() const;
    void deleteCurrent();

    /// Objects can be added: kinds are offered, the business is real and the limit leaves room.
    bool canAdd() const;
    /// The business the choosers are asked for: every business of the user when none is set.
    ravel::Value chooserBusiness() const;

    /// The rows go to the store only for a real business, and only when the list was asked to keep them.
    bool keepsInStore() const;
    /// Replaces the rows kept under the store key by the list's (when it keeps them).
    void saveTo(const QString& key) const;
    /// Reads the rows kept under the key into an empty list that keeps them, skipping kinds no longer
    /// offered; the names are the stored ones, the server is not asked.
    void restoreFrom(const QString& key);

    ravel::ClientDataSet mtType;
    ravel::ClientDataSet mtList;

private:
    QString typeName(int kind) const;
    void appendRow(const ravel::Value& id, int kind, const QString& name);

    DataModule& m_session;
    quint16 m_kinds = 0;
    ravel::Value m_bsn = ravel::Value(-1);
    int m_maxCount = -1;
    bool m_keepInStore = false;
};

inline const QString TxtObjListDeleteQuestion = QStringLiteral("Удалить группу %1 \"%2\"?");
