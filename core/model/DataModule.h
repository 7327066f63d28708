#pragma once

#include "core/model/TDBObj.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ravel {
class ServerConnection;
}

/// What a model reaches of the logged-in session and nothing that shows: the two server connections, the
/// user and his businesses, rights, the lookups and buffers every area shares. `TDM`, the program's data
/// module, adds the login, the settings and the services that fill or show widgets; a test builds one of
/// these over a scripted connection.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject* parent = nullptr);
    ~DataModule() override;

    ravel::ServerConnection* rsCA = nullptr;
    ravel::ServerConnection* rsFlt = nullptr;

    bool NotConnected = true;
    QString UserID;
    QString Password;
    QString FIO;
    ravel::Value id_User;
    bool isPPP = false;
    QList<TBsnObj*> BsnList; // owned

    void LoadBusinesses(QList<TBsnObj*>& list, const ravel::Value& userId, const ravel::Value& uid);
    void ReloadBusinesses();

    /// Whether the user holds function func in business bsn (Null: in any); an error counts as no.
    bool HasRight(int func, const ravel::Value& bsn);

    // Lookups. Server errors are not caught unless said.
    void GetBsnName(const ravel::Value& bsn, QString& name);
    void GetBsnNum(const ravel::Value& bsn, QString& num);
    /// The answer of "PL_GetDefPriceGoods" (-1: failure). A Null warehouse asks nothing and answers 0.
    int GetDefPrice(qint64 id_Goods, const ravel::Value& warehouse, ravel::Value& price, ravel::Value& extra,
                    double& amount);
    bool SingleAcc(ravel::Value& name, ravel::Value& id, ravel::Value& bsnName, ravel::Value& bsn);
    bool SingleCA(ravel::Value& name, ravel::Value& id, ravel::Value& bsnName, ravel::Value& bsn);
    bool SingleMN(ravel::Value& name, ravel::Value& id, ravel::Value& bsnName, ravel::Value& bsn);
    bool SingleWH(ravel::Value& name, ravel::Value& id, ravel::Value& bsnName, ravel::Value& bsn);
    /// The default document organisation of the business; fields in the server's order.
    struct DefOrg {
        ravel::Value id_Doc_Org, Name, INN, KPP, Chief, Accountant, OKPO, OKPD, Address;
    };
    bool GetDefOrg(qint64 bsn, DefOrg& org);
    bool GetOnlyAccount(qint64 bsn, qint64& id_Acc, QString& name);
    /// Names of the user's businesses without an open operating day, one per line; never throws.
    void GetUnopenedDays(QString& names);
    void GetWorkDate(int mode, ravel::Value& date);

    // Operation buffers: ravel::names::id::LocalBuffer is the local one.
    void AddToBuffer(ravel::ClientDataSet& source, qint64 id_Buff);
    void AddToLocalBuffer(ravel::ClientDataSet& source);
    void AddToServerBuffer(ravel::ClientDataSet& source, qint64 id_Buff);
    void DeleteFromBuffer(ravel::ClientDataSet& buffer);
    /// The temporary buffer's rows, made and opened when needed.
    ravel::ClientDataSet& OpenLocalBuffer();
    /// AddToBuffer for each of the visible rows, a server buffer sent once for all of them; the source
    /// stands on its current row again afterwards.
    void AddRowsToBuffer(ravel::ClientDataSet& source, const QVector<int>& visibleRows, qint64 id_Buff);
    /// DeleteFromBuffer for each of the visible rows, a server buffer sent once for all of them.
    void DeleteRowsFromBuffer(ravel::ClientDataSet& buffer, const QVector<int>& visibleRows);

    // Document services.
    /// The organisation's VAT rates as a column's pick list; for a new document (mode -1) every empty
    /// field of data takes the default rate.
    QStringList FillDocOrgPickList(ravel::ClientDataSet* data, const QString& field, qint64 id_Doc_Org,
                                   int mode);
    void LocateDocCurrency(ravel::ClientDataSet& currencies, ravel::ClientDataSet* data, const QString& field,
                           qint64 bsn, int mode, const ravel::Value& id_DocCur);
    /// The details of one type of the organisation, and the default one (Null: none marked).
    QStringList DocOrgDetails(const ravel::Value& detailType, const ravel::Value& id_Doc_Org,
                              ravel::Value& defaultValue);

    // Text functions.
    static QString StripBracketPart(const QString& text);
    static QString BracketPart(const QString& text);
    static void ParseOperNum(const QString& text, ravel::Value& value);
    static void DeleteZeroRows(ravel::Field& field);

    // Calculated fields of the document line datasets.
    static void cdsOperWareCalcFields(ravel::ClientDataSet& ds);
    void cdsAPNGenCalcFields(ravel::ClientDataSet& ds);

    // Shared datasets, bound to rsCA on first use.
    ravel::ClientDataSet cdsLCBuff;
    ravel::ClientDataSet cdsOPBuff;
    ravel::ClientDataSet cdsAccs;
    ravel::ClientDataSet cdsClsdDayList;
    ravel::ClientDataSet cdsDList;
    ravel::ClientDataSet cdsCur;
    /// The operation a document reads when its caller passes none: the header ("@id_Oper", "@is_Mirr"),
    /// the ware lines ("@id_Oper") and a reservation's lines ("@id_Oper", "@Mode").
    ravel::ClientDataSet cdsOperFin;
    ravel::ClientDataSet cdsOperWare;
    ravel::ClientDataSet cdsOperWare201;
    /// Binds the three operation datasets to rsCA.
    void bindOperDataSets();

protected:
    void bindShared(ravel::ClientDataSet& ds, const QString& provider);

private:
    void createLocalBuffer();
};

/// Text of the buffer send failures.
inline const QString TxtBufferSaveError = QStringLiteral("Ошибка при сохранении буфера");

/// 1-based position of the last ch in text, -1 when absent.
int LastPos(const QString& text, QChar ch);
