-- Auto-posting conditions with their templates and constants, and the interest accrual lists with the record
-- of what each line has accrued. Builds only on what 0001 to 0003 made, so a database at a later step takes
-- it last.

CREATE TABLE AP_Obj (
    id_AP_Obj {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    OperVid {int},
    OperTypeIn {bool null},
    Correct {bool null},
    id_User {fk Usr_User},
    DateCreateAP {dt},
    Deleted {bool},
    AutoGen {bool},
    IndAuto {int},
    Id_CurrencyOper {fk Crn_Currency},
    Id_CurrencySys {fk Crn_Currency},
    id_Acc {fk Acc_Acc},
    id_Warehouse {fk WH_WareHouse},
    id_Manufact {fk MN_Manufact},
    id_Acc_Ext {fk Acc_Acc},
    id_Warehouse_Ext {fk WH_WareHouse},
    id_Manufact_Ext {fk MN_Manufact},
    id_Repr {fk CA_Repr},
    id_ContrAgent {fk CA_ContrAgent},
    id_Goods {fk PL_Goods},
    Koeff {int},
    id_FormalDistrib {fk OP_FormalDistrib},
    id_FuncDistrib {fk OP_FuncDistrib},
    OpComment {t(1000)},
    Imp_PayBasic {t(1000)},
    AccInv_PayAssignment {t(1000)},
    Contract {t(1000)}
);
CREATE INDEX ix_AP_Obj_Bsn ON AP_Obj (id_business) WHERE Deleted = 0;

CREATE TABLE AP_OperDic (
    id_AP_Oper_Dic {int} PRIMARY KEY,
    Name {t(255)}
);

CREATE TABLE AP_Cond (
    id_AP_Cond {id},
    id_AP_Obj {fk AP_Obj} NOT NULL,
    ExtID {int},
    id_AP_Oper_Dic {fk AP_OperDic},
    APCond {int},
    V_Str {t(255)},
    V_Str2 {t(255)}
);
CREATE INDEX ix_AP_Cond_Obj ON AP_Cond (id_AP_Obj);

CREATE TABLE AP_CnstItem (
    id_CnstItem {id},
    id_Business {fk Bsn_Business} NOT NULL,
    Name {t(255)},
    NameKey {key},
    Val {f},
    DateCreate {dt},
    Disabled {bool}
);
CREATE INDEX ix_AP_CnstItem_Bsn ON AP_CnstItem (id_Business, NameKey);

CREATE TABLE AP_ObjItem (
    id_ObjItem {id},
    id_AP_Obj {fk AP_Obj} NOT NULL,
    OperVid {int},
    OperTypeIn {bool},
    Correct {bool},
    OpName {t(255)},
    OrdNum {int}
);
CREATE INDEX ix_AP_ObjItem_Obj ON AP_ObjItem (id_AP_Obj, OrdNum);

CREATE TABLE AP_ObjItemSumm (
    id_ObjItemSumm {id},
    id_ObjItem {fk AP_ObjItem} NOT NULL,
    isSys {bool},
    Summ_Type {int},
    Summ_FormType {int},
    Summ_Znak {t(3)},
    Summ_Znak2 {t(3)},
    Summ_Znak3 {t(3)},
    Currency_Type {int},
    ZnakCnstItem {t(3)},
    Summ_Koeff {f},
    Summ_Koeff2 {f},
    Summ_Koeff3 {f},
    K_CnstItem {f},
    Summ_B_m4 {m4},
    inPercent {bool},
    Summ_UseSys {bool},
    id_Currency {fk Crn_Currency},
    Summ_Formulas {t(1000)},
    id_CnstItem {fk AP_CnstItem},
    UNIQUE (id_ObjItem, isSys)
);
CREATE INDEX ix_AP_ObjItemSumm_Cnst ON AP_ObjItemSumm (id_CnstItem) WHERE id_CnstItem IS NOT NULL;

CREATE TABLE AP_Oper (
    id_AP_Oper {id},
    id_ObjItem {fk AP_ObjItem} NOT NULL,
    ExtID {int},
    id_AP_Oper_Dic {fk AP_OperDic},
    ParamType {int},
    V_Str {t(255)},
    V1 {f}
);
CREATE INDEX ix_AP_Oper_Item ON AP_Oper (id_ObjItem);

CREATE TABLE AP_Goods (
    id_AP_Goods {id},
    id_ObjItem {fk AP_ObjItem} NOT NULL,
    id_Goods {fk PL_Goods},
    id_Measure {fk PL_Measure},
    id_Currency {fk Crn_Currency},
    Amount_Koeff {f},
    Amount_B {f},
    Summ_Koeff {f},
    Amount_Znak {t(3)},
    Summ_Type {int},
    Summ_Znak {t(3)},
    Currency_Type {int},
    Summ_B_m4 {m4},
    Disabled {bool},
    Summ_UseSys {bool}
);
CREATE INDEX ix_AP_Goods_Item ON AP_Goods (id_ObjItem);

CREATE TABLE APN_Obj (
    id_APN_Obj {id},
    id_business {fk Bsn_Business} NOT NULL,
    NAme {t(255)},
    id_Repr {fk CA_Repr},
    id_Acc {fk Acc_Acc},
    OperTypeIn {bool},
    Disabled {bool},
    DayNum {int} NOT NULL CHECK (DayNum BETWEEN 1 AND 31),
    WDate {dt}
);
CREATE INDEX ix_APN_Obj_Bsn ON APN_Obj (id_business);

CREATE TABLE APN_AccList (
    id_APN_AccList {id},
    id_APN_Obj {fk APN_Obj} NOT NULL,
    id_Acc {fk Acc_Acc},
    ASumm_m4 {m4},
    Id_Currency {fk Crn_Currency},
    APrc {f}
);
CREATE INDEX ix_APN_AccList_Obj ON APN_AccList (id_APN_Obj);

-- One row per line and due date it was accrued for: the key makes a second accrual of the same due date
-- impossible, whoever runs it. The operation is noted as a number: clearing an archive deletes operations,
-- and the record of the accrual outlives them.
CREATE TABLE APN_Done (
    id_APN_Done {id},
    id_APN_AccList {fk APN_AccList} NOT NULL,
    DueDate {dt} NOT NULL,
    id_Oper {int},
    DateDone {dt},
    id_User {fk Usr_User},
    UNIQUE (id_APN_AccList, DueDate)
);
