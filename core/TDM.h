#pragma once

#include "core/AppSettings.h"
#include "core/TDBObj.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace ravel {
class SocketConnection;
}
class QAction;
class QComboBox;
class QMenu;
class QWidget;

/// The data module: the two server connections, the settings of the installation, the logged-in user and
/// the businesses open to him. One per process, created before the main window.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    /// Reads the settings and logs the user in. False when the program must end quietly (settings missing
    /// after their message, login cancelled); throws when the connection failed, with the composed text.
    bool DataModuleCreate();
    /// The login loop; true when the user is logged in, false when he cancelled.
    bool Connect();
    void LoadBusinesses(QList<TBsnObj*>& list, const ravel::Value& userId, const ravel::Value& uid);
    void ReloadBusinesses();

    ravel::SocketConnection* rsCA = nullptr;
    ravel::SocketConnection* rsFlt = nullptr;

    AppSettings settings;
    bool NotConnected = true;

    QString UserID;
    QString Password;
    QString FIO;
    ravel::Value id_User;
    bool isPPP = false;
    QList<TBsnObj*> BsnList; // owned

    // Rights (TDM_Rights.cpp).
    /// Whether the user holds function func in business bsn (Null: in any); an error counts as no.
    bool HasRight(int func, const ravel::Value& bsn);
    /// Returns when the right is held; otherwise names the missing right in a message box and throws
    /// ravel::SilentAbort. The third argument is kept for the callers and not used.
    void CheckRight(int func, const ravel::Value& bsn, bool = true);

    // Lookups (TDM_Services.cpp). Server errors are not caught unless said.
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
    /// AddToBuffer for each of the visible rows, a server buffer sent once for all of them; the source
    /// stands on its current row again afterwards.
    /// The temporary buffer's rows, made and opened when needed.
    ravel::ClientDataSet& OpenLocalBuffer();
    void AddRowsToBuffer(ravel::ClientDataSet& source, const QVector<int>& visibleRows, qint64 id_Buff);
    /// DeleteFromBuffer for each of the visible rows, a server buffer sent once for all of them.
    void DeleteRowsFromBuffer(ravel::ClientDataSet& buffer, const QVector<int>& visibleRows);

    // Document services.
    /// Fills the combo's items with the organisation's details of one type; for a new document (mode -1)
    /// writes the default detail into field of data.
    void FillDocOrgCombo(int mode, QComboBox& combo, ravel::ClientDataSet* data, const QString& field,
                         const ravel::Value& detailType, const ravel::Value& id_Doc_Org);
    /// The organisation's VAT rates as a column's pick list; for a new document (mode -1) every empty
    /// field of data takes the default rate.
    QStringList FillDocOrgPickList(ravel::ClientDataSet* data, const QString& field, qint64 id_Doc_Org,
                                   int mode);
    void LocateDocCurrency(ravel::ClientDataSet& currencies, ravel::ClientDataSet* data, const QString& field,
                           qint64 bsn, int mode, const ravel::Value& id_DocCur);
    /// Replaces the bookmark's text in a .docx file; every error is swallowed.
    void FillWordBookmark(const QString& document, const QString& bookmark, const QString& text);

    // Text functions.
    static QString StripBracketPart(const QString& text);
    static QString BracketPart(const QString& text);
    static void ParseOperNum(const QString& text, ravel::Value& value);
    static void DeleteZeroRows(ravel::Field& field);

    // Calculated fields of the document line datasets.
    static void cdsOperWareCalcFields(ravel::ClientDataSet& ds);
    void cdsAPNGenCalcFields(ravel::ClientDataSet& ds);

    /// The archive's "Курсы валют" menu of the business; built once until a rate is changed.
    void FillRateMenu(qint64 bsn, QMenu& menu);
    /// Copies the rate of a copy item to the clipboard, or opens the currency of a set item.
    void RateMenuAction(QAction& item);
    /// The open archive window's business (-1: none) and frame; set by the archive window.
    std::function<int()> CurrentArcBusiness = [] { return -1; };
    std::function<QWidget*()> CurrentArcHandle = [] { return nullptr; };

    // Shared datasets, bound to rsCA on first use.
    ravel::ClientDataSet cdsLCBuff;
    ravel::ClientDataSet cdsOPBuff;
    ravel::ClientDataSet cdsAccs;
    ravel::ClientDataSet cdsClsdDayList;
    ravel::ClientDataSet cdsDList;
    ravel::ClientDataSet cdsCur;

private:
    void attemptLogin(class TLogInForm& form, bool* refused);
    /// Logs a new connection in as the login did, so that a lost connection resumes (throws when refused).
    void restoreSession(ravel::SocketConnection& c) const;
    void bindShared(ravel::ClientDataSet& ds, const QString& provider);
    void createLocalBuffer();
};

/// Text of the buffer send failures.
inline const QString TxtBufferSaveError = QStringLiteral("Ошибка при сохранении буфера");

/// 1-based position of the last ch in text, -1 when absent.
int LastPos(const QString& text, QChar ch);
/// Ends the action when the control is empty: focus, the message, a silent abort.
void CheckFilled(QWidget* owner, QWidget* control);
/// Object kinds of the explorer as a 16-bit set: bit n stands for kind n.
using ObjKinds = quint16;
/// Removes the kinds the settings hide from kinds.
void ApplyHideMask(ObjKinds& kinds);

/// The process's data module; set while one exists.
extern TDM* DM;

/// Texts of the start-up and the login.
inline const QString TxtNoServerParams =
    QStringLiteral("Не введены параметры сервера. Программа будет закрыта");
inline const QString CapNoServerParams = QStringLiteral("Необходимо ввести параметры сервера");
inline const QString TxtBadLogin = QStringLiteral("Неверное имя или пароль");
QString ComposeConnectionError(const QString& message, const QString& host, const QString& dbName);
