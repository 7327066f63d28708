#pragma once

#include <QLatin1StringView>

// The names the client and the server share, each spelt once: the two server objects, every provider and
// method they serve, and the ids that carry a special meaning on the wire. Function (right) numbers are in
// common/Funcs.h.
//
// One list per kind makes both the constants (names::provider::dsCur2, names::method::DoLogin) and the table
// of all names with the objects that serve each (names::Providers, names::Methods), so no name is in one and
// not the other. tests/server/tst_names holds the tables against what the server registers: a name misspelt
// here or missing on either side fails there, one misspelt at a use site does not compile.

namespace ravel::names {

/// The two server objects of the application server, served on one host and port.
inline constexpr QLatin1StringView MainObject{"svc_Dict.Dic"};
inline constexpr QLatin1StringView FilterObject{"UNFilterApp.UnFilter"};

/// The server objects that serve a name.
enum class Served { Main, Filter, Both };

struct NameEntry {
    QLatin1StringView name;
    Served by;
};

} // namespace ravel::names

// X(name, served by), by area.
// clang-format off
#define RAVEL_PROVIDER_NAMES(X) \
    /* The filter object's object lists; new objects awaiting approval */ \
    X(dsObj, Both) \
    X(dsNewObj, Main) \
    /* The filter object's universes and searches */ \
    X(dsGetObj, Filter) \
    X(dsGetUnivPropList, Filter) \
    X(dsOperExtDataNamez, Filter) \
    X(dsGetData2, Filter) \
    X(dsGetDataTree, Filter) \
    /* Saved universal filters */ \
    X(dsFltList, Filter) \
    X(dsFltProp, Filter) \
    X(dsCondList, Filter) \
    X(dsCond, Filter) \
    X(dsGrp, Filter) \
    X(dsAggs, Filter) \
    /* Rights, businesses, users and groups */ \
    X(dsBsnByFunc, Main) \
    X(dsGroupRights, Main) \
    X(dsPermitGetList, Main) \
    X(dsGetBusiness, Main) \
    X(dsUsers, Main) \
    X(dsGetUser, Main) \
    X(dsGroups, Main) \
    X(dsGetGroup, Main) \
    /* Replicators */ \
    X(dsReplicators, Main) \
    X(dsGetReplicatorInfo, Main) \
    /* Dictionaries, messages, operating days */ \
    X(dsExtDataDict, Main) \
    X(dsFormal, Main) \
    X(dsFunc, Main) \
    X(dsMSG, Main) \
    X(dsMSGPr, Main) \
    X(dsMSGState, Main) \
    X(dsClsdDayList, Main) \
    /* Accounts, warehouses, manufactures and their groups */ \
    X(dsGetAccs, Main) \
    X(dsGetAccInfo, Main) \
    X(dsGetWH, Main) \
    X(dsGetWareHouse, Main) \
    X(dsManufacts, Main) \
    X(dsGetManufact, Main) \
    X(dsAccGroup, Main) \
    X(dsWHGroup, Main) \
    X(dsMNGroup, Main) \
    X(dsReprGroup, Main) \
    /* Counterparties and representatives */ \
    X(dsCAGroup, Main) \
    X(dsCAgent, Main) \
    X(dsCAProp, Main) \
    X(dsCAComment, Main) \
    X(dsCAContact, Main) \
    X(dsPepr, Main) \
    X(dsReprProp, Main) \
    X(dsReprComment, Main) \
    X(dsReprContact, Main) \
    X(dsReprSelector, Main) \
    /* Currencies, rates and rate sources */ \
    X(dsCur2, Main) \
    X(dsCurProp, Main) \
    X(dsRates2, Main) \
    X(dsRateHist, Main) \
    X(dsCrnNames, Main) \
    X(dsURLList, Main) \
    X(dsURLProp, Main) \
    X(dsUrl2, Main) \
    /* Wares, categories and measures */ \
    X(dsGoods, Main) \
    X(dsGoodsProp, Main) \
    X(dsFindGoods, Main) \
    X(dsUnGoods, Main) \
    X(dsPriceList_G, Main) \
    X(dsCtg_Goods, Main) \
    X(dsCtg_GetGoods, Main) \
    X(dsCtgGoodsProp, Main) \
    X(dsFind_Ctg_Ware, Main) \
    X(dsMeasures, Main) \
    X(dsGetMeasure, Main) \
    X(dsMeasureGetList, Main) \
    /* Operations: header, lines, extra data, budget lines, properties, measures of a ware */ \
    X(dsOperProp_v2, Main) \
    X(dsOperProp, Main) \
    X(dsOperWare, Main) \
    X(dsOperWare201, Main) \
    X(dsWareDefPrices, Main) \
    X(dsExtData_v2, Main) \
    X(dsBJ_ByOper, Main) \
    X(dsWMes, Main) \
    /* The archive of operations */ \
    X(dsArc2, Main) \
    X(dsArcBy_Ones, Main) \
    X(dsBlnDetail, Main) \
    X(dsArcOld, Main) \
    X(dsMinus, Main) \
    X(dsFoget, Main) \
    X(dsSelf, Main) \
    X(dsGoodsRez, Main) \
    /* Balances of one account and of one counterparty by currency */ \
    X(dsAccSumm, Main) \
    X(dsCASumm, Main) \
    /* Account cards and settlements with a counterparty */ \
    X(dsACard, Main) \
    X(dsA2, Main) \
    X(dsACard_Adv, Main) \
    X(dsAccAdv, Main) \
    X(dsBalanceBy, Main) \
    X(dsB2, Main) \
    /* The business balance, its details and closings */ \
    X(dsBal_v2, Main) \
    X(dsBsnData, Main) \
    X(dsBlnDet2, Main) \
    X(dsBalDet, Main) \
    X(dsRezGetList, Main) \
    /* Archiving runs and archived operations; import of operations */ \
    X(dsArc_OPList, Main) \
    X(dsOldOperList, Main) \
    X(dsRPList, Main) \
    /* The empty operation and its children */ \
    X(dsEOp, Main) \
    X(dsEOpArc, Main) \
    X(dsSelRep, Main) \
    X(dspBCRep, Main) \
    /* Budgets: the list, a budget, its tree with plan and fact, a section, a line, a level's order, a cell */ \
    X(dsBJList, Main) \
    X(dsBJProp, Main) \
    X(dsBJTree, Main) \
    X(dsBJTProp, Main) \
    X(dsBIP, Main) \
    X(dsLstOrder, Main) \
    X(dsBJDet, Main) \
    /* Printable documents: numbers, currencies, headers and lines */ \
    X(dsDocCurGetList, Main) \
    X(dsDoc_WHOrd, Main) \
    X(dsDoc_WHOrdWare, Main) \
    X(dsDoc_Inv, Main) \
    X(dsDoc_InvWare, Main) \
    X(dsDoc_AF, Main) \
    X(dsDoc_AFWare, Main) \
    X(dsDoc_WBill, Main) \
    X(dsDoc_WBillWare, Main) \
    X(dsDoc_Warrant, Main) \
    X(dsDoc_WarrantWare, Main) \
    X(dsDoc_FinalAct, Main) \
    X(dsDoc_FinalActWare, Main) \
    X(dsDoc_DAcc, Main) \
    X(dsDoc_DAccWare, Main) \
    X(dsDoc_PayIn, Main) \
    X(dsDoc_ActCL, Main) \
    X(dsDocByOper, Main) \
    /* Operation buffers, documents */ \
    X(dsOPBuff, Main) \
    X(dsBuffList, Main) \
    X(dsBufImp, Main) \
    X(dsOrgDet, Main) \
    X(dsDocOrg, Main) \
    X(dsOrgGetProp, Main) \
    X(dsOrgBank, Main) \
    /* Generation constants, the generation run; interest accrual lists and runs */ \
    X(dsAPCnstItemGetList, Main) \
    X(dsDoFilter, Main) \
    X(dsAPN, Main) \
    X(dsAPMItem, Main) \
    X(dsAPNProp, Main) \
    X(dsAPNItemProp, Main) \
    X(dsAPNGen, Main) \
    /* Auto-posting conditions and their templates */ \
    X(dsAPObj, Main) \
    X(dsAPCond, Main) \
    X(dsAPList, Main) \
    X(dsAPOIList, Main) \
    X(dsAPOI, Main) \
    X(dsAPSumm, Main) \
    X(dsAP, Main) \
    X(dsAPGoods, Main) \
    /* Profit and loss by counterparty and by ware, the operations behind a figure, last shipments */ \
    X(dsPrfLoss, Main) \
    X(dsCAPrfLoss, Main) \
    X(dsWarePrfLoss, Main) \
    X(dsCAByDateLastBay, Main) \
    /* Goods movement: one warehouse, lists of warehouses or counterparties, one counterparty; state */ \
    X(dsMovGoods, Main) \
    X(dsArcWare, Main) \
    X(dsWare_Mov, Main) \
    X(dsCAWare_Mov, Main) \
    X(dsUnArcWare, Main) \
    X(dsUnArcWare_CA, Main) \
    X(dsWareCASmp, Main) \
    X(dsWareState, Main) \
    /* Cost-category reports: the rows, one category, its values */ \
    X(dsCRep, Main) \
    X(dsCCP, Main) \
    X(dsCCFlt, Main) \
    /* Production-order costing: the order, its time and material lines, its fact, the order list */ \
    X(dsPP, Main) \
    X(dsTime, Main) \
    X(dsInvWare, Main) \
    X(dsInvWare2, Main) \
    X(dsBuh, Main) \
    X(dsInvCalc, Main) \
    X(dsInv_Rep, Main) \
    X(dsPrjList, Main) \
    /* Tree reports: profitability, monthly shipments, materials consumption, average stock */ \
    X(dsWPrft, Main) \
    X(dsCA_W, Main) \
    X(dsPL_W, Main) \
    X(dsRPT_VSP, Main) \
    X(dsRPT_RR, Main) \
    X(dsWHAvg, Main)

#define RAVEL_METHOD_NAMES(X) \
    /* Login and the session user */ \
    X(DoLogin, Both) \
    X(LC_SetBaseName, Both) \
    X(SetBaseName, Both) \
    X(FIO, Main) \
    X(id_User, Main) \
    X(isPPP, Main) \
    /* The held transaction: each object begins its own way, both end alike */ \
    X(BeginTruns, Main) \
    X(BeginTrans, Filter) \
    X(CommitTrans, Both) \
    X(RollbackTrans, Both) \
    /* The filter object's object names */ \
    X(FLT_ObjGetProp, Filter) \
    /* Saved universal filters */ \
    X(FLT_FilterAdd, Filter) \
    X(FLT_FilterEdit, Filter) \
    X(FilterClear, Filter) \
    X(FilterDel, Filter) \
    X(FLT_GroupAdd, Filter) \
    X(FLT_AggAdd, Filter) \
    X(FLT_CondAdd2, Filter) \
    /* Rights */ \
    X(Rights_GetUserRights, Main) \
    X(Rights_GetFuncName, Main) \
    /* Businesses and database upkeep */ \
    X(BsnByID, Main) \
    X(BsnNumByID, Main) \
    X(SetBusinessDetail, Main) \
    X(SetCurid_Bsn, Main) \
    X(Bsn_DellAll, Main) \
    X(Bsn_CopyCatalogs, Main) \
    X(SHOWCONTIG, Main) \
    X(DBREINDEX, Main) \
    /* Users, groups, replicators */ \
    X(SetUserDetail_2, Main) \
    X(SetUserGroups, Main) \
    X(SetGroupDetail, Main) \
    X(SetReplicatorDetail, Main) \
    X(SetReplBusiness, Main) \
    /* Dictionaries and messages */ \
    X(OP_FormalDistribAdd, Main) \
    X(OP_FormalDistribEdit, Main) \
    X(OP_FormalDistribDel, Main) \
    X(OP_FuncDistribAdd, Main) \
    X(OP_FuncDistribEdit, Main) \
    X(OP_FuncDistribDel, Main) \
    X(OP_Oper_ExtDataNamesEdit, Main) \
    X(MSG_Add, Main) \
    X(MSG_Edit, Main) \
    X(MSG_SetWasRead, Main) \
    X(MSG_SetClosed, Main) \
    /* Operating days */ \
    X(DD_DayGetProp, Main) \
    X(DD_MaxDay, Main) \
    X(DD_DayOpen, Main) \
    X(DD_DayClose, Main) \
    X(DD_Cancel, Main) \
    /* Accounts, warehouses, manufactures */ \
    X(SnglObj_Acc, Main) \
    X(SnglObj_CA, Main) \
    X(SnglObj_MN, Main) \
    X(SnglObj_wh, Main) \
    X(Acc_Edit, Main) \
    X(Acc_Del, Main) \
    X(WH_Edit, Main) \
    X(WH_Del, Main) \
    X(MN_Edit, Main) \
    X(MN_Del, Main) \
    X(UNSel_AccBsn, Main) \
    X(UNSel_WHBsn, Main) \
    X(UNSel_ManufBsn, Main) \
    /* Object groups of every kind */ \
    X(xxx_Group_Check_v2, Main) \
    X(xxx_Group_Add_v2, Main) \
    X(xxx_Group_Edit_v2, Main) \
    X(xxx_Group_Del_v2, Main) \
    X(xxx_SetGrp, Main) \
    /* Counterparties, their groups and representatives */ \
    X(UN_Check_CAGroup, Main) \
    X(CAGroup_Add, Main) \
    X(CAGroup_Edit, Main) \
    X(CAGroup_Del, Main) \
    X(CA_CAGroupGetProp, Main) \
    X(ContrAgentSetGrp, Main) \
    X(UN_Check_CA_ContrAgent, Main) \
    X(ContrAgentAdd, Main) \
    X(ContrAgentEdit, Main) \
    X(CA_ContrAgentDel, Main) \
    X(CA_CAGetProp, Main) \
    X(UNSel_CABsn, Main) \
    X(UNSel_ReprBsn, Main) \
    X(UN_Check_CA_Repr, Main) \
    X(ReprAdd, Main) \
    X(ReprEdit, Main) \
    X(CA_ReprDel, Main) \
    /* Currencies, rates and rate sources */ \
    X(CurByID, Main) \
    X(CurrencyAdd_2, Main) \
    X(CurrencyEdit_2, Main) \
    X(CurrencyEditRate, Main) \
    X(Crn_URLAdd, Main) \
    X(Crn_URLEdit, Main) \
    X(Crn_URLDel, Main) \
    /* Wares, categories and measures */ \
    X(WareAdd, Main) \
    X(WareEdit, Main) \
    X(UN_Check_Ware, Main) \
    X(PL_GoodsDel, Main) \
    X(CheckGoods, Main) \
    X(PL_GetDefPriceGoods, Main) \
    X(GetBsnCur, Main) \
    X(PL_WareMeasureGet, Main) \
    X(PL_WareNameGet, Main) \
    X(UNSel_PL_GoodsInf, Main) \
    X(Ctg_GoodsAdd, Main) \
    X(Ctg_GoodsEdit, Main) \
    X(UN_Check_Ctg_Ware, Main) \
    X(PL_Ctg_GoodsDel, Main) \
    X(UN_Sel_PL_GoodsCtg, Main) \
    X(CtgByID, Main) \
    X(SetMeasureDetail, Main) \
    X(SetMeasureBusiness, Main) \
    /* Approval of new objects, relinking, object names */ \
    X(CH_Checked, Main) \
    X(CH_Deleted, Main) \
    X(LNK_Acc, Main) \
    X(LNK_Warehouse, Main) \
    X(LNK_Manufact, Main) \
    X(LNK_Repr, Main) \
    X(LNK_Goods, Main) \
    X(GetAccName, Main) \
    X(GetWHName, Main) \
    X(GetMNName, Main) \
    X(GetReprName, Main) \
    X(GetCAName, Main) \
    X(GetCAGroupName, Main) \
    X(GetAccGroupName, Main) \
    X(GetWHGroupName, Main) \
    /* Operations: save, visa, state, deletion, date move, revisions */ \
    X(OP_OperAdd_v2, Main) \
    X(OP_OperEdit_v2, Main) \
    X(OP_OperSetCheckDate_v2, Main) \
    X(OP_OperSetCheckDateList, Main) \
    X(OP_OperDelCheckDate_v2, Main) \
    X(OP_OperDelCheckDateList, Main) \
    X(OP_OperWareAdd_BackToCA, Main) \
    X(OP_OperSetOperState_v2, Main) \
    X(OP_OperDel, Main) \
    X(OP_ReplaceDate_CH, Main) \
    X(SetUserForOper, Main) \
    X(OP__SetKoeff, Main) \
    X(OP_OperGetEditID, Main) \
    X(OP_DoOk, Main) \
    X(OP_DoCancel, Main) \
    X(OP_EmptyAdd, Main) \
    X(OP_EmptyEdit, Main) \
    /* Archiving runs, archive restore, import of operations */ \
    X(Arc_OperAdd, Main) \
    X(Arc_OperClear, Main) \
    X(Arc_OldOperCount, Main) \
    X(Arc_OP_OperAdd, Main) \
    X(Arc_OP_OperWareAdd, Main) \
    X(DCh_Oper, Main) \
    X(DCh_OperWare, Main) \
    X(OP_OperExtDataEdit_v2, Main) \
    X(GetWateCtg, Main) \
    X(DCh_Oper_Solmar, Main) \
    X(DCh_Oper_SolmarList, Main) \
    X(Getid_Session, Main) \
    X(AddOper, Main) \
    X(CI_WareCorrect, Main) \
    X(AddMov, Main) \
    X(SH_AddItems, Main) \
    /* Balances of accounts and counterparties */ \
    X(UN_AccSumm, Main) \
    X(UN_AccSummByCur, Main) \
    X(GetCASumm, Main) \
    X(Get_AccInfos, Main) \
    X(GetBsnFirstOperDate, Main) \
    X(GetFirstRepr, Main) \
    X(OffPayment, Main) \
    /* The business balance: objects on its first level */ \
    X(UN_ShowInRoot, Main) \
    /* Goods movement: the warehouse with its business */ \
    X(GetWH, Main) \
    /* Budgets, their sections and lines */ \
    X(BJ_ObjEdit, Main) \
    X(BJ_ObjDel, Main) \
    X(BJ_Copy, Main) \
    X(BJ_Ch, Main) \
    X(BJ_ObjDateStart, Main) \
    X(BJ_TreeCheck, Main) \
    X(BJ_TreeEdit, Main) \
    X(BJ_TreeGetProp, Main) \
    X(BJ_TreeDel, Main) \
    X(BJ_ItemEdit, Main) \
    X(BJ_ItemDel, Main) \
    X(BJ_ItemEdit_Check, Main) \
    X(BJ_ItemSetOrdNum, Main) \
    X(BJ_TreeSetOrdNum, Main) \
    /* Printable documents: numbers, saves */ \
    X(GetDoc_Num2, Main) \
    X(Doc_WHOrdEdit, Main) \
    X(Doc_InvoiceEdit, Main) \
    X(Doc_AFEdit, Main) \
    X(Doc_WBillEdit, Main) \
    X(Doc_ReprGetProp, Main) \
    X(Doc_GoodsGetProp, Main) \
    X(Doc_WarrantEdit, Main) \
    X(Doc_FinalActEdit, Main) \
    X(Doc_AccountEdit, Main) \
    X(Doc_Pay_InEdit, Main) \
    X(Doc_ActClEdit, Main) \
    X(DocDel, Main) \
    /* Operation buffers, documents */ \
    X(OP_BuffAdd, Main) \
    X(OP_BuffEdit, Main) \
    X(OP_BuffDel, Main) \
    X(OP_BuffAddItem, Main) \
    X(GetDefOrg, Main) \
    X(Doc_OrgEdit, Main) \
    X(Doc_OrgDel, Main) \
    X(Doc_OrgBankGetDef, Main) \
    /* Generation constants; interest accrual lists and runs */ \
    X(AP_CnstItemEdit, Main) \
    X(AP_CnstItemDel, Main) \
    X(AP_CnstGetProp, Main) \
    X(AP_ObjEdit, Main) \
    X(AP_ObjDel, Main) \
    X(AP_CondClear, Main) \
    X(AP_CondAdd, Main) \
    X(AP_ObjItemEdit, Main) \
    X(AP_ObjItemDel, Main) \
    X(AP_ObjItemSummAdd, Main) \
    X(AP_OperClear, Main) \
    X(AP_OperAdd, Main) \
    X(APOperSort, Main) \
    X(APN_ObjEdit, Main) \
    X(APN_ObjDel, Main) \
    X(APN_AccListEdit, Main) \
    X(APN_AccListDel, Main) \
    X(APN_AccListDoIt, Main) \
    X(APN_AccListDoItList, Main) \
    X(APN_ObjDoIt, Main) \
    /* Cost-category reports: the report's name, adding and deleting a category */ \
    X(CustRep_RepGetProp, Main) \
    X(CustRep_CatAdd, Main) \
    X(CustRep_CatDel, Main) \
    /* Production-order costing: tariffs, dictionaries, the new order's id, visas, deletion */ \
    X(GetINV_Form, Main) \
    X(INV_FormEdit, Main) \
    X(Inv_GetMN, Main) \
    X(INV_LinesPrice, Main) \
    X(PL_LastPrice, Main) \
    X(Getid_Project, Main) \
    X(Inv_ProjectSetCheckDate, Main) \
    X(Inv_ProjectSetCheckDateFact, Main) \
    X(Inv_ProjectDel, Main)
// clang-format on

#define RAVEL_NAME_CONSTANT(name, served) inline constexpr QLatin1StringView name{#name};

namespace ravel::names::provider {
RAVEL_PROVIDER_NAMES(RAVEL_NAME_CONSTANT)
} // namespace ravel::names::provider

namespace ravel::names::method {
RAVEL_METHOD_NAMES(RAVEL_NAME_CONSTANT)
} // namespace ravel::names::method

#define RAVEL_PROVIDER_ENTRY(name, served) NameEntry{provider::name, Served::served},
#define RAVEL_METHOD_ENTRY(name, served) NameEntry{method::name, Served::served},

namespace ravel::names {

inline constexpr NameEntry Providers[] = {RAVEL_PROVIDER_NAMES(RAVEL_PROVIDER_ENTRY)};
inline constexpr NameEntry Methods[] = {RAVEL_METHOD_NAMES(RAVEL_METHOD_ENTRY)};

} // namespace ravel::names

#undef RAVEL_METHOD_ENTRY
#undef RAVEL_PROVIDER_ENTRY
#undef RAVEL_NAME_CONSTANT
#undef RAVEL_METHOD_NAMES
#undef RAVEL_PROVIDER_NAMES

// Ids that mean something other than a row, in a parameter or an argument the client sends.
namespace ravel::names::id {

/// A business: every business open to the user.
inline constexpr int AllBusinesses = -13;

/// A group: objects without a group; the list nodes "Полный список" and "Все представители", which the
/// client sends as Null; the tree's node of no group at all.
inline constexpr int NoGroup = -1;
inline constexpr int FullListNode = -2;
inline constexpr int AllRepresentativesNode = -3;
inline constexpr int NoGroupNode = -13;

/// "@id_business" of "dsCAgent": a business node of the navigator, an empty list.
inline constexpr int BusinessNode = -5;

/// "@id_ContrAgent" of "dsPepr": the representatives without a counterparty.
inline constexpr int NoCounterparty = -13;

/// "@id_Ctg_Goods": the wares awaiting approval.
inline constexpr int UnverifiedWares = -13;

/// "id_Business" of "dsMeasures": the measures of no business.
inline constexpr int MeasuresOfNoBusiness = -333;
/// "id_Base" of "dsMeasures": the base measures; none at all.
inline constexpr int BaseMeasures = -1;
inline constexpr int NoBaseMeasure = -13;

/// An operation buffer: the client's own, kept locally.
inline constexpr int LocalBuffer = -13;

/// A parent-key parameter of a line provider ("@id_Project", ...): no rows, the field list only.
inline constexpr int NoParent = -888;

/// The business the production-order costing works in: its orders, tariffs and sections.
inline constexpr int CostingBusiness = 24;

} // namespace ravel::names::id
