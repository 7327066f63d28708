-- Production-order costing of the costing business: the orders with their section figures and visas, the
-- production lines with their time kinds, the orders' time and material lines, the tariffs and the
-- manufactures the costing asks for by code. Built on 0001-0008 only: a database migrated before runs it
-- after the later migrations.
CREATE TABLE Inv_Project (
    id_Project {id},
    id_business {fk Bsn_Business} NOT NULL,
    id_User {fk Usr_User},
    id_Checker {fk Usr_User},
    id_CheckerFFF {fk Usr_User},
    id_Goods {fk PL_Goods},
    PrjNum {int},
    id_Inv {int},
    id_lc {int},
    ID_Main {int},
    PrjDate {dt},
    DateCreate {dt},
    CalcDate {dt},
    CheckDate {dt},
    CheckDateFact {dt},
    SendFact {dt},
    xxxDate {dt},
    Disabled {bool},
    Name {t(255)},
    OwnName {t(255)},
    Komposit {t(255)},
    Comment {t(1000)},
    Amount1 {f},
    Amount2 {f},
    Klishe_Amount {f},
    Klishe_Amount2 {f},
    Price_m4 {m4},
    Inv1_m4 {m4},
    Inv2_m4 {m4},
    Klishe_Inv1_m4 {m4},
    Klishe_Inv2_m4 {m4},
    Klishe_Price_m4 {m4},
    Klishe_Price2_m4 {m4},
    Inv_Prev_m4 {m4},
    Inv_Real_m4 {m4},
    KL_PRev_m4 {m4},
    KL_Real_m4 {m4},
    KL_Price_m4 {m4},
    Price_Real_m4 {m4},
    Time_FormPrice_m4 {m4},
    Time_Form_Time {dur},
    Time_Form_Tuning {dur},
    Time_FormDelta {dur},
    Time_Form1 {dur},
    Time_Form2 {dur},
    Raw_FormAmount {f},
    Raw_Form2_m4 {m4},
    Raw_FormPriceStat_m4 {m4},
    Raw_Form1_m4 {m4},
    Raw_FormDelta_m4 {m4},
    Time_PrintPrice_m4 {m4},
    Time_Print_Time {dur},
    Time_Print_Tuning {dur},
    Time_PrintDelta {dur},
    Time_Print1 {dur},
    Time_Print2 {dur},
    Raw_PrintAmount {f},
    Raw_Print2_m4 {m4},
    Raw_PrintPriceStat_m4 {m4},
    Raw_Print1_m4 {m4},
    Raw_PrintDelta_m4 {m4},
    Time_LamPrice_m4 {m4},
    Time_Lam_Time {dur},
    Time_Lam_Tuning {dur},
    Time_LamDelta {dur},
    Time_Lam1 {dur},
    Time_Lam2 {dur},
    Raw_LamAmount {f},
    Raw_Lam2_m4 {m4},
    Raw_LamPriceStat_m4 {m4},
    Raw_Lam1_m4 {m4},
    Raw_LamDelta_m4 {m4},
    Time_RezPrice_m4 {m4},
    Time_Rez_Time {dur},
    Time_Rez_Tuning {dur},
    Time_RezDelta {dur},
    Time_Rez1 {dur},
    Time_Rez2 {dur},
    Raw_RezAmount {f},
    Raw_Rez2_m4 {m4},
    Raw_RezPriceStat_m4 {m4},
    Raw_Rez1_m4 {m4},
    Raw_RezDelta_m4 {m4},
    ver {ver}
);
-- The order list reads a period of one business; the fact finds an order by its number.
CREATE INDEX ix_Inv_Project_Bsn_Date ON Inv_Project (id_business, PrjDate);
CREATE INDEX ix_Inv_Project_Bsn_Num ON Inv_Project (id_business, PrjNum);

CREATE TABLE Inv_Lines (
    id_Lines {id},
    Section {int} NOT NULL,
    Code {int} NOT NULL,
    LName {t(255)},
    Price_m4 {m4}
);
CREATE UNIQUE INDEX ux_Inv_Lines_Section_Code ON Inv_Lines (Section, Code);

CREATE TABLE Inv_TimeDict (
    id_TimeDict {id},
    id_Lines {fk Inv_Lines} NOT NULL,
    Name {t(255)},
    ExtID {int} NOT NULL DEFAULT 0,
    OrdNum {int} NOT NULL DEFAULT 0
);

CREATE TABLE Inv_TimeItem (
    id_TimeItem {id},
    id_Project {fk Inv_Project} NOT NULL,
    id_TimeDict {fk Inv_TimeDict},
    id_Lines {fk Inv_Lines},
    ExtID {int},
    ValPlan {dur},
    Val {dur}
);
CREATE UNIQUE INDEX ux_Inv_TimeItem_Prj_Dict ON Inv_TimeItem (id_Project, id_TimeDict);

CREATE TABLE Inv_Ware (
    id_Inv_Ware {id},
    id_Project {fk Inv_Project} NOT NULL,
    id_Goods {fk PL_Goods},
    id_Measure {fk PL_Measure},
    id_Manufact {fk MN_Manufact},
    PLLid_Goods {fk PL_Goods},
    AmountPlan {f},
    PricePlan_m4 {m4}
);
CREATE INDEX ix_Inv_Ware_Prj ON Inv_Ware (id_Project);

CREATE TABLE Inv_Form (
    id_business {int} NOT NULL,
    Code {int} NOT NULL,
    Val {f},
    PRIMARY KEY (id_business, Code)
);

CREATE TABLE Inv_MN (
    Code {int} PRIMARY KEY,
    id_Manufact {fk MN_Manufact} NOT NULL
);

-- An order's fact is read from the operations whose trimmed comment is its number.
CREATE INDEX ix_op_Oper2_Bsn_CommentTrim ON op_Oper2 (id_business, trim(OpComment));
