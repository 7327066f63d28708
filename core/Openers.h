#pragma once

#include "core/Opener.h"
#include "core/RelatedOpers.h"
#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "core/model/TBlnDetailData.h"
#include "core/model/TDocPrintParams.h"
#include "core/model/TPL_DetailData.h"
#include "core/model/TParamBlnc.h"
#include "core/model/TSelectedObj.h"
#include "platform/data/Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QWidget;
namespace ravel {
class ClientDataSet;
}

// The main window's commands that a subsystem opens, each with its owner. The key is the command's object
// name, spelled here once; the main window's own commands (aExit, aTile...) are not among them.
#define RAVEL_MAIN_COMMANDS(X)                                                                               \
    X(aCatalogs, Catalogs)                                                                                   \
    X(aMeasures, Catalogs)                                                                                   \
    X(aFormalDict, Catalogs)                                                                                 \
    X(aFuncDict, Catalogs)                                                                                   \
    X(aExtData, Catalogs)                                                                                    \
    X(aCurrencyList, Catalogs)                                                                               \
    X(aURLList, Catalogs)                                                                                    \
    X(aRateHist, Catalogs)                                                                                   \
    X(aUpdateRates, Catalogs)                                                                                \
    X(aBusinesses, Catalogs)                                                                                 \
    X(aMessages, Catalogs)                                                                                   \
    X(aNewObj, Catalogs)                                                                                     \
    X(aUserGroups, Catalogs)                                                                                 \
    X(aUsers, Catalogs)                                                                                      \
    X(aReplicators, Catalogs)                                                                                \
    X(aTableReIndex, Catalogs)                                                                               \
    X(aCreateWare, Operations)                                                                               \
    X(aCreateFin, Operations)                                                                                \
    X(aCreateOffset, Operations)                                                                             \
    X(aCreateReserve, Operations)                                                                            \
    X(aCreateEmpty, Operations)                                                                              \
    X(aCreateWareCorr, Operations)                                                                           \
    X(aCreateFinCorr, Operations)                                                                            \
    X(aCreateOffsetCorr, Operations)                                                                         \
    X(aWizReVal, Operations)                                                                                 \
    X(aWizNoDeptCA, Operations)                                                                              \
    X(aWizNoDeptAcc, Operations)                                                                             \
    X(aWizReplaceWare, Operations)                                                                           \
    X(aOperFinFFF, Operations)                                                                               \
    X(aOperWareFFF, Operations)                                                                              \
    X(aOperDay, Operations)                                                                                  \
    X(aArc, Archive)                                                                                         \
    X(aArc201, Archive)                                                                                      \
    X(aOperBuff, Archive)                                                                                    \
    X(aArcOper, Archive)                                                                                     \
    X(aBsnImp, Archive)                                                                                      \
    X(aBCImp, Archive)                                                                                       \
    X(aOperImp, Archive)                                                                                     \
    X(aOperImpSolmar, Archive)                                                                               \
    X(aOperListDel, Archive)                                                                                 \
    X(aOperListCorr, Archive)                                                                                \
    X(aOperListEmpty, Archive)                                                                               \
    X(aOperListHasViza, Archive)                                                                             \
    X(aOperListNotHasViza, Archive)                                                                          \
    X(aOperListZatrata, Archive)                                                                             \
    X(aOperListRate, Archive)                                                                                \
    X(aOperListMinus, Archive)                                                                               \
    X(aOperListFoget, Archive)                                                                               \
    X(aOperListSelf, Archive)                                                                                \
    X(aOperListPribil, Balances)                                                                             \
    X(aUFForm, Filter)                                                                                       \
    X(aFltList, Filter)                                                                                      \
    X(aBalanceBsn, Balances)                                                                                 \
    X(aCAState, Balances)                                                                                    \
    X(aBalanceArc, Balances)                                                                                 \
    X(aBalance_v2, Accounts)                                                                                 \
    X(aAccCard_v2, Accounts)                                                                                 \
    X(aAccCardAdvV2, Accounts)                                                                               \
    X(aMovWH, Costing)                                                                                       \
    X(aMovWH_Adv, Costing)                                                                                   \
    X(aMovCA, Costing)                                                                                       \
    X(aMovCA_Adv, Costing)                                                                                   \
    X(aBJList, Balances)                                                                                     \
    X(aAPList, Autoposting)                                                                                  \
    X(aCnstItem, Autoposting)                                                                                \
    X(aAPNList, Autoposting)                                                                                 \
    X(aDocDict, Documents)                                                                                   \
    X(aDocList, Documents)                                                                                   \
    X(aInvList, Costing)                                                                                     \
    X(aInvRepList, Costing)                                                                                  \
    X(aInvRep, Costing)                                                                                      \
    X(aInvDict, Costing)                                                                                     \
    X(aCAByDateLastBay, Costing)                                                                             \
    X(aCAPrfLoss, Costing)                                                                                   \
    X(aWarePrfLoss, Costing)                                                                                 \
    X(aInvPrft, Costing)                                                                                     \
    X(aWHAvg, Costing)                                                                                       \
    X(aCA_W, Costing)                                                                                        \
    X(aPL_W, Costing)                                                                                        \
    X(aPL_VSP, Costing)                                                                                      \
    X(aPL_RR, Costing)                                                                                       \
    X(aCust_DDD, Costing)                                                                                    \
    X(aCust_V2, Costing)

// The pickers of the main window's SelectObjectHook, all of the catalogs.
#define RAVEL_MAIN_PICKERS(X)                                                                                \
    X(SelectUnivObject, Catalogs)                                                                            \
    X(ShowUsers, Catalogs)                                                                                   \
    X(SelectCAGroup, Catalogs)                                                                               \
    X(SelectMesValue, Catalogs)                                                                              \
    X(SelectWareCtg, Catalogs)                                                                               \
    X(SelectUnGroup, Catalogs)

#define RAVEL_OPENER_KEY(key, owner) key,
enum class MainCommand { RAVEL_MAIN_COMMANDS(RAVEL_OPENER_KEY) };
enum class MainPicker { RAVEL_MAIN_PICKERS(RAVEL_OPENER_KEY) };
#undef RAVEL_OPENER_KEY
/// The kind set of "SelectUnivObject" that offers accounts alone.
inline constexpr int AccountKindSet = objkind::bit(objkind::Account);
#define RAVEL_OPENER_ONE(key, owner) +1
inline constexpr int MainCommandCount = 0 RAVEL_MAIN_COMMANDS(RAVEL_OPENER_ONE);
inline constexpr int MainPickerCount = 0 RAVEL_MAIN_PICKERS(RAVEL_OPENER_ONE);
#undef RAVEL_OPENER_ONE

/// The one registry of openers: the routines a subsystem owns and core or another subsystem calls. Each
/// owner sets its openers at start-up, before the main window is created; an opener left unset disables
/// what calls it. checkAtStartup() then names every opener of a linked subsystem that is still unset.
class Openers {
public:
    using Command = void(QWidget* mainWindow);
    /// arg is the picker's kind set, page or group kind; id is in and out.
    using Picker = bool(QWidget* owner, int arg, const ravel::Value& bsn, int& id, QString& name);

    static Openers& get();

    Opener<Command>& command(MainCommand key);
    Opener<Picker>& picker(MainPicker key);
    static QString commandName(MainCommand key);

    // Called by core.
    /// The archive refreshes its open window on the operation (WM_SAVED from an editor it owns).
    Opener<void(qint64 id, int mode)> RefreshArc{"RefreshArc", Subsystem::Archive};
    /// The interest accrual run, at start-up and on the main window's timer.
    Opener<void(QWidget* owner, int mode, qint64 business)> ShowAPNOper{"ShowAPNOper",
                                                                        Subsystem::Autoposting};
    /// The archive's side panel of generation constants: the list is made in panel when frame is nullptr,
    /// then loaded for the business.
    Opener<void(QWidget* panel, QWidget*& frame, qint64 business)> ShowCnstPanel{"ShowCnstPanel",
                                                                                 Subsystem::Autoposting};
    /// The currency properties from the archive's rates menu; true when a change was saved.
    Opener<bool(qint64 id_Currency, qint64 bsn)> ShowCurProp{"ShowCurProp", Subsystem::Catalogs};

    // Called by the catalog windows.
    /// (kind 10..13, business, var group, var name, show full list, show no-group, excluded).
    Opener<bool(int kind, const ravel::Value& bsn, ravel::Value& group, QString& name, bool showFull,
                bool showNoGroup, int excluded)>
        SelectUnGroup{"SelectUnGroup", Subsystem::Catalogs};
    /// (var id, var name, read-only, tool bar visible, modal).
    Opener<bool(ravel::Value& id, QString& name, bool readOnly, bool toolBar, bool modal)> ShowBusinesses{
        "ShowBusinesses", Subsystem::Catalogs};
    /// (business, var group, var name, show full list, show no-group, show undefined).
    Opener<bool(const ravel::Value& business, ravel::Value& group, QString& name, bool showFullList,
                bool showNoGroup, bool showUndefined)>
        SelectCAGroup{"SelectCAGroup", Subsystem::Catalogs};
    /// (var id and name, id in: the preselection; Disabled; business; function number).
    Opener<bool(ravel::Value& id, QString& name, const ravel::Value& disabled, const ravel::Value& business,
                int funcNumber)>
        SelectCA{"SelectCA", Subsystem::Catalogs};
    /// The settlements with a counterparty and the account cards, first and second versions.
    Opener<void(const TParamBlnc& params)> ShowBalance{"ShowBalance", Subsystem::Accounts};
    Opener<void(const TParamBlnc& params)> ShowBalance_v2{"ShowBalance_v2", Subsystem::Accounts};
    Opener<void(const TParamBlnc& params)> ShowAccCard{"ShowAccCard", Subsystem::Accounts};
    /// The universal object selector that tells the kind chosen: (owner, kind set, business, var object: ID
    /// the preselection in, the choice out with its ObjType); true on OK.
    Opener<bool(QWidget* owner, int mask, const ravel::Value& bsn, TSelectedObj& obj)> SelectObject{
        "SelectObject", Subsystem::Catalogs};
    /// The business balance: (business, as-of moment, both may be Null; mode 0 the balance, -1 the state of
    /// counterparties).
    Opener<void(const ravel::Value& business, const ravel::Value& moment, int mode)> ShowBalanceBsn{
        "ShowBalanceBsn", Subsystem::Balances};
    /// The operations of a balance category over a period.
    Opener<void(const TBlnDetailData& record)> ShowBlnDetail{"ShowBlnDetail", Subsystem::Balances};
    /// Called once per balance row the user keeps: (object id, name, amount).
    using BalanceObjectAdder =
        std::function<void(qint64 id, const QString& name, const ravel::Value& amount)>;
    /// The balance picker of the budgets: (business, moment or Null, mode 1 debtors, 2 creditors, 4 money,
    /// add); true on OK.
    Opener<bool(qint64 business, const ravel::Value& moment, int mode, const BalanceObjectAdder& add)>
        SelectBalanceObjects{"SelectBalanceObjects", Subsystem::Balances};
    Opener<void(const TParamBlnc& params)> ShowAccCard_v2{"ShowAccCard_v2", Subsystem::Accounts};
    Opener<void(const TParamBlnc& params)> ShowAccCard_Adv{"ShowAccCard_Adv", Subsystem::Accounts};
    Opener<void(const TParamBlnc& params)> ShowMovWH_Adv{"ShowMovWH_Adv", Subsystem::Costing};
    Opener<void(const TParamBlnc& params, bool flag)> ShowMovWH{"ShowMovWH", Subsystem::Costing};
    /// The goods movement over counterparty lists: (kind 5 from a counterparty, 6 from a group; the record).
    Opener<void(int kind, const TParamBlnc& params)> ShowMovCA_Adv{"ShowMovCA_Adv", Subsystem::Costing};
    /// The production-order costing window: (window told of saves, order id or -1 for a new one, copy,
    /// automatic: saved with its plan visa and closed, never shown).
    Opener<void(QWidget* notify, qint64 id_Project, bool copy, bool automatic)> ShowInvMain{
        "ShowInvMain", Subsystem::Costing};
    /// The operations behind a profit-and-loss figure: (caption, the record, the kinds dialog skipped).
    Opener<void(const QString& caption, const TPL_DetailData& data, bool skipKinds)> ShowCAPrfLossDet{
        "ShowCAPrfLossDet", Subsystem::Costing};
    /// The budget detail window over an order's costing section: (caption, order number, business, mode).
    Opener<void(const QString& caption, const QString& orderNumber, qint64 business, int mode)>
        ShowBJdetForInv{"ShowBJdetForInv", Subsystem::Balances};
    /// The balance-detail window in its cost-report mode: (caption, the record with variant and category).
    Opener<void(const QString& caption, const TBlnDetailData& record)> ShowBlnDetail2ForCRep{
        "ShowBlnDetail2ForCRep", Subsystem::Balances};
    /// The stock menu of the ware catalog.
    Opener<void(QWidget* owner, const ravel::Value& warehouse, qint64 ware)> ShowWizReValForm{
        "ShowWizReValForm", Subsystem::Operations};
    Opener<void(qint64 ware, const ravel::Value& warehouse)> ShowRepRez{"ShowRepRez", Subsystem::Archive};
    /// The business balance's "Зачесть долг" (false) and "Зачесть платежи теми же днями" (true) on its row.
    Opener<void(const TParamBlnc& params, bool offPayment)> ShowWizNoDeptCA{"ShowWizNoDeptCA",
                                                                            Subsystem::Operations};
    Opener<void(qint64 business, const ravel::Value& warehouse, qint64 ware)> ShowWareMovWH{
        "ShowWareMovWH", Subsystem::Costing};
    /// The budget tree chooser of an operation's budget lines: (var node: in, the current item negated; out,
    /// the chosen node, Null when the chooser's delete button was used; var name; budget; business); true
    /// on OK or delete.
    Opener<bool(ravel::Value& node, QString& name, qint64 budget, const ravel::Value& business)>
        SelectBJTreeNode{"SelectBJTreeNode", Subsystem::Balances};

    // Called by the operation editors and the archive.
    /// The auto-posting run for a saved operation (owner, operation id, mode 0).
    Opener<void(QWidget* owner, qint64 id_Oper, int mode)> GenerateAPOperations{"GenerateAPOperations",
                                                                                Subsystem::Autoposting};
    /// Documents of an operation: (window told of the saved document's id, parameters, the operation's
    /// header or none, its ware lines or none).
    using DocOpener = void(QWidget* owner, const TDocPrintParams& params, ravel::ClientDataSet* header,
                           ravel::ClientDataSet* lines);
    Opener<DocOpener> ShowPayInForOper{"ShowPayInForOper", Subsystem::Documents};
    Opener<DocOpener> ShowActCLForOper{"ShowActCLForOper", Subsystem::Documents};

    // Called by the document windows.
    /// The organisation of a document among those of the business; true on OK with choice filled.
    Opener<bool(QWidget* owner, qint64 business, DocOrgChoice& choice)> SelectDocOrg{"SelectDocOrg",
                                                                                     Subsystem::Documents};
    /// The bank account of a document organisation, kept on the spot; true on OK with choice filled.
    Opener<bool(QWidget* owner, qint64 id_Doc_Org, DocOrgBankChoice& choice)> SelectDocOrgBank{
        "SelectDocOrgBank", Subsystem::Documents};

    // Called by the archive and reservation frames and the ware editor: one slot per document.
    Opener<DocOpener> OpenDocWHOrd{"OpenDocWHOrd", Subsystem::Documents};
    Opener<DocOpener> OpenDocInv{"OpenDocInv", Subsystem::Documents};
    Opener<DocOpener> OpenDocAF{"OpenDocAF", Subsystem::Documents};
    Opener<DocOpener> OpenDocWBill{"OpenDocWBill", Subsystem::Documents};
    Opener<DocOpener> OpenDocWarrant{"OpenDocWarrant", Subsystem::Documents};
    Opener<DocOpener> OpenDocFinalAct{"OpenDocFinalAct", Subsystem::Documents};
    Opener<DocOpener> OpenDocDAcc{"OpenDocDAcc", Subsystem::Documents};
    /// The list of the operations related to one (page, var list, what): made on the page when list is
    /// nullptr, then its rows read again.
    Opener<void(QWidget* page, QWidget*& list, const RelatedOpers& what)> ShowRelatedOpers{
        "ShowRelatedOpers", Subsystem::Archive};
    /// The document list of an operation (business Null) or of a business over days (business 0 or more).
    Opener<void(const ravel::Value& oper, const ravel::Value& business)> OpenDocList{"OpenDocList",
                                                                                     Subsystem::Documents};

    /// A subsystem whose library is linked into this program: its openers are expected to be set.
    void markLinked(Subsystem subsystem);
    bool isLinked(Subsystem subsystem) const;

    /// Names of the unset openers of linked subsystems: forgotten, or a command without its routine.
    QStringList missing() const;
    /// Names of the unset openers of subsystems this program does not link.
    QStringList pending() const;
    /// The start-up check: logs each missing opener by name (qWarning and "Error.log" with the user's
    /// full name) and returns them.
    QStringList checkAtStartup(const QString& fio);

    /// Forgets every routine and every linked subsystem (tests).
    void clear();

    /// The log text of a missing opener.
    static QString missingText(const QString& name);

private:
    Openers();
    struct Slot {
        QString name;
        Subsystem owner;
        std::function<bool()> isSet;
        std::function<void()> reset;
    };
    template <typename O> void enrol(O& opener, const QString& name);

    std::vector<std::unique_ptr<Opener<Command>>> m_commands;
    std::vector<std::unique_ptr<Opener<Picker>>> m_pickers;
    QList<Slot> m_slots;
    QList<Subsystem> m_linked;
};

/// Sets the openers core owns and marks core linked.
void RegisterCoreOpeners();

inline const QString TxtOpenerMissing = QStringLiteral("Не задан обработчик: ");
