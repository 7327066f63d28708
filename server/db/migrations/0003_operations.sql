-- Operations: kinds, document types, headers with their ware lines, extra data and history, buffers,
-- budgets and the budget lines of operations; the row views every operation list reads and the postings
-- every balance and stock figure is summed from.

CREATE TABLE op_Vid (
    OperVid {int} PRIMARY KEY,
    OperVidName {t(50)},
    TypeNameIn {t(30)},
    TypeNameOut {t(30)},
    FuncNew {int},
    FuncVisaIn {int},
    FuncVisaOut {int}
);
INSERT INTO op_Vid (OperVid, OperVidName, TypeNameIn, TypeNameOut, FuncNew, FuncVisaIn, FuncVisaOut) VALUES
    (0, 'Пустая', 'Приход', 'Расход', 1, 5, 5),
    (1, 'Складская', 'Приход', 'Расход', 1, 17, 18),
    (2, 'Финансовая', 'Приход', 'Расход', 2, 16, 16),
    (3, 'Услуга', 'Приход', 'Расход', NULL, 20, 20),
    (4, 'Взаимозачет', 'Приход', 'Расход', 4, 19, 19),
    (101, 'Остаток товара', 'Приход', 'Расход', 11, 22, 22),
    (102, 'Остаток денег', 'Приход', 'Расход', 11, 16, 16),
    (103, 'Остаток услуг', 'Приход', 'Расход', NULL, 20, 20),
    (201, 'Резервирование', 'Приход', 'Расход', 25, NULL, NULL),
    (-1, 'Курсовая разница', 'Приход', 'Расход', 1, 1, 1);

CREATE TABLE op_DocType (
    id_DocType {id},
    DocTypeName {t(255)}
);
INSERT INTO op_DocType (id_DocType, DocTypeName) VALUES
    (1, 'Накладная'), (2, 'Счет'), (3, 'Акт'), (4, 'Платежное поручение'), (5, 'Кассовый ордер');

CREATE TABLE op_Oper2 (
    id_Oper {id},
    id_business {fk Bsn_Business} NOT NULL,
    OperVid {int} NOT NULL REFERENCES op_Vid,
    OperTypeIn {bool},
    Correct {bool},
    DateCreate {dt} NOT NULL,
    DateLocal {dt},
    RealDataCreate {dt},
    id_UserCreator {fk Usr_User},
    Id_CurrencyOper {fk Crn_Currency},
    PriceOper_m4 {m4},
    RateOper {f},
    Id_CurrencySys {fk Crn_Currency},
    SummSys_m4 {m4},
    RateSys {f},
    Id_CurrencyInv {fk Crn_Currency},
    RateInv {f},
    RateMain {f},
    id_Acc {fk Acc_Acc},
    id_Acc_Ext {fk Acc_Acc},
    id_Warehouse {fk WH_WareHouse},
    id_Warehouse_Ext {fk WH_WareHouse},
    id_Manufact {fk MN_Manufact},
    id_Manufact_Ext {fk MN_Manufact},
    id_Repr {fk CA_Repr},
    id_Repr_Ex {fk CA_Repr},
    id_ContrAgent {fk CA_ContrAgent},
    Koeff {int},
    id_FormalDistrib {fk OP_FormalDistrib},
    id_FuncDistrib {fk OP_FuncDistrib},
    id_OperParent {fk op_Oper2},
    id_DocType {fk op_DocType},
    Imp_PayBasic {t(1000)},
    AccInv_PayAssignment {t(1000)},
    Contract {t(1000)},
    OpComment {t(1000)},
    VatIn {bool},
    AutoGen {bool},
    OperState {int} NOT NULL DEFAULT 0,
    CheckDate {dt},
    id_UserChecker {fk Usr_User},
    Deleted {bool},
    DateDeleted {dt},
    id_UserDeleted {fk Usr_User},
    HidedOper {bool},
    id_OperEdit {fk op_Oper2},
    ver {ver},
    id_Replicator {fk Rpl_Replicator},
    id_LC_Oper {int},
    id_old_Oper {int}
);
CREATE INDEX ix_op_Oper2_Bsn_Date ON op_Oper2 (id_business, DateCreate);
CREATE INDEX ix_op_Oper2_Parent ON op_Oper2 (id_OperParent);
CREATE INDEX ix_op_Oper2_Acc ON op_Oper2 (id_Acc);
CREATE INDEX ix_op_Oper2_AccExt ON op_Oper2 (id_Acc_Ext);
CREATE INDEX ix_op_Oper2_WH ON op_Oper2 (id_Warehouse);
CREATE INDEX ix_op_Oper2_WHExt ON op_Oper2 (id_Warehouse_Ext);
CREATE INDEX ix_op_Oper2_MN ON op_Oper2 (id_Manufact);
CREATE INDEX ix_op_Oper2_MNExt ON op_Oper2 (id_Manufact_Ext);
CREATE INDEX ix_op_Oper2_Repr ON op_Oper2 (id_Repr);
CREATE INDEX ix_op_Oper2_CA_Date ON op_Oper2 (id_ContrAgent, DateCreate);
CREATE INDEX ix_op_Oper2_Checker ON op_Oper2 (id_UserChecker);
CREATE INDEX ix_op_Oper2_Edit ON op_Oper2 (id_OperEdit);
CREATE INDEX ix_op_Oper2_Bsn_Comment ON op_Oper2 (id_business, OpComment);
CREATE INDEX ix_op_Oper2_Old ON op_Oper2 (id_old_Oper);
CREATE UNIQUE INDEX ux_op_Oper2_Repl ON op_Oper2 (id_Replicator, id_LC_Oper)
    WHERE id_Replicator IS NOT NULL AND id_LC_Oper IS NOT NULL;

CREATE TABLE op_OperWare (
    id_OperWare {id},
    id_Oper {fk op_Oper2} NOT NULL,
    id_Goods {fk PL_Goods} NOT NULL,
    id_Measure {fk PL_Measure},
    RealKoef {f},
    AmountOper {f},
    AmountOperBaseMS {f},
    PriceOper_m4 {m4},
    SummSys_m4 {m4},
    PriceInv_m4 {m4},
    id_Raw {int},
    id_ExtRaw {int},
    id_Service {int}
);
CREATE INDEX ix_op_OperWare_Oper ON op_OperWare (id_Oper);
CREATE INDEX ix_op_OperWare_Goods ON op_OperWare (id_Goods);

CREATE TABLE op_OperExtData (
    id_Oper_ExtData {id},
    id_Oper {fk op_Oper2} NOT NULL,
    Type {int},
    NumPrm {int},
    DigVal {f},
    StrVal {t(100)},
    DateVal {dt},
    UNIQUE (id_Oper, Type, NumPrm)
);

-- Append-only: the state of an operation before each change.
CREATE TABLE op_OperHist (
    id_Hist {id},
    id_Oper {fk op_Oper2} NOT NULL,
    ver {int},
    DateChange {dt},
    id_User {fk Usr_User},
    Action {t(20)},
    Snapshot TEXT
);
CREATE INDEX ix_op_OperHist_Oper ON op_OperHist (id_Oper);

CREATE TABLE OP_Buff (
    id_Buff {id},
    id_User {fk Usr_User} NOT NULL,
    Name {t(255)},
    DateCreate {dt}
);
CREATE INDEX ix_OP_Buff_User ON OP_Buff (id_User);

CREATE TABLE OP_BuffItem (
    id_BuffItem {id},
    id_Buff {fk OP_Buff} NOT NULL,
    id_Oper {fk op_Oper2} NOT NULL,
    is_Mirr {bool},
    UNIQUE (id_Buff, id_Oper, is_Mirr)
);

CREATE TABLE BJ_Obj (
    id_BJ_Obj {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(255)},
    DateCreate {dt},
    id_Creator {fk Usr_User},
    StartDate {dt},
    StopDate {dt},
    DateCheck {dt},
    id_Checker {fk Usr_User},
    Disabled {bool},
    CloseDate {dt},
    id_ClosedBy {fk Usr_User}
);
CREATE INDEX ix_BJ_Obj_Bsn ON BJ_Obj (id_business);

CREATE TABLE BJ_Tree (
    id_BJ_Tree {id},
    id_BJ_Obj {fk BJ_Obj} NOT NULL,
    PID {fk BJ_Tree},
    Name {t(255)},
    NameKey {key},
    isDeb {bool},
    Disabled {bool},
    ExtID {int},
    OrdNum {int}
);
CREATE INDEX ix_BJ_Tree_Obj ON BJ_Tree (id_BJ_Obj);

CREATE TABLE BJ_Item (
    id_BJ_Item {id},
    id_BJ_Tree {fk BJ_Tree} NOT NULL,
    Name {t(255)},
    id_Acc {fk Acc_Acc},
    id_ContrAgent {fk CA_ContrAgent},
    PlanIn_m4 {m4},
    PlanDelta_m4 {m4},
    PlanCorrect_m4 {m4},
    isDirect {bool},
    isInState {bool},
    ExtID {int},
    OrdNum {int}
);
CREATE INDEX ix_BJ_Item_Tree ON BJ_Item (id_BJ_Tree);

CREATE TABLE BJ_OperRel (
    id_OperRel {id},
    id_Oper {fk op_Oper2} NOT NULL,
    id_BJ_Obj {fk BJ_Obj} NOT NULL,
    id_BJ_Item {fk BJ_Item},
    NotUse {bool},
    UNIQUE (id_Oper, id_BJ_Obj)
);
CREATE INDEX ix_BJ_OperRel_Item ON BJ_OperRel (id_BJ_Item);

-- The last closed day of a business, for the "Blocked" rule.
CREATE INDEX ix_DD_Day_Bsn_State ON DD_Day (id_business, State, DayDate);

-- Pending revisions are not operations yet.
CREATE VIEW v_Op AS SELECT * FROM op_Oper2 WHERE HidedOper = 0;

-- What operation lists show; archiving narrows it.
CREATE VIEW v_OpLive AS SELECT * FROM v_Op;

-- Operations that move figures: empty operations and reservations move nothing, deleted ones no longer.
CREATE VIEW v_OpFig AS SELECT * FROM v_Op WHERE Deleted = 0 AND OperVid NOT IN (0, 201);

-- The two sides an operation row can be seen from.
CREATE TABLE op_Side (is_Mirr INTEGER PRIMARY KEY);
INSERT INTO op_Side (is_Mirr) VALUES (0), (1);

-- One row per ware line (kinds with lines) or per operation (the others), as stored; sums in
-- ten-thousandths.
CREATE VIEW v_OpLine AS
SELECT o.*,
       w.id_OperWare, w.id_Goods, w.id_Measure, w.RealKoef, w.AmountOper, w.AmountOperBaseMS,
       w.PriceInv_m4, w.id_Raw, w.id_ExtRaw, w.id_Service,
       COALESCE(w.PriceOper_m4, CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 END) AS LinePrice_m4,
       CASE WHEN w.id_OperWare IS NULL THEN o.SummSys_m4 ELSE w.SummSys_m4 END AS LineSummSys_m4,
       CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4
            WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4
            ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END AS SummOper_m4
FROM v_Op o
LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper AND o.OperVid IN (1, 3, 101, 103, 201);

-- The same rows with their business currency figures: rates are base units per one unit, frozen at save.
CREATE VIEW v_OpLineFig AS
SELECT l.*,
       l.SummOper_m4 / 10000.0 * COALESCE(l.RateOper, 1) / COALESCE(NULLIF(l.RateMain, 0), 1) AS OperSumCalced,
       l.LineSummSys_m4 / 10000.0 * COALESCE(l.RateSys, 1) / COALESCE(NULLIF(l.RateMain, 0), 1)
           AS OperSum_OfferCalced,
       l.AmountOper * l.PriceInv_m4 / 10000.0 * COALESCE(l.RateInv, 1) / COALESCE(NULLIF(l.RateMain, 0), 1)
           AS CRN_OperSum_Inv
FROM v_OpLine l;

-- Side 1 is a row seen from its operation's second own object; it exists only with a complete own pair, and
-- its swap is the client's, so a mirrored row saved back arrives as stored. A join rather than a union, so
-- that conditions on the operation reach its indexes.
CREATE VIEW v_OperFig AS
SELECT l.id_Oper, l.id_business, l.OperVid, l.Correct, l.DateCreate, l.DateLocal, l.RealDataCreate,
       l.id_UserCreator, l.Id_CurrencyOper, l.PriceOper_m4, l.RateOper, l.Id_CurrencySys, l.SummSys_m4,
       l.RateSys, l.Id_CurrencyInv, l.RateInv, l.RateMain, l.id_Repr, l.id_Repr_Ex, l.id_ContrAgent, l.Koeff,
       l.id_FormalDistrib, l.id_FuncDistrib, l.id_OperParent, l.id_DocType, l.Imp_PayBasic,
       l.AccInv_PayAssignment, l.Contract, l.OpComment, l.VatIn, l.AutoGen, l.OperState, l.CheckDate,
       l.id_UserChecker, l.Deleted, l.DateDeleted, l.id_UserDeleted, l.HidedOper, l.id_OperEdit, l.ver,
       l.id_Replicator, l.id_LC_Oper, l.id_old_Oper,
       l.id_OperWare, l.id_Goods, l.id_Measure, l.RealKoef, l.AmountOper, l.AmountOperBaseMS, l.PriceInv_m4,
       l.id_Raw, l.id_ExtRaw, l.id_Service, l.LinePrice_m4, l.LineSummSys_m4, l.SummOper_m4, l.OperSumCalced,
       l.OperSum_OfferCalced, l.CRN_OperSum_Inv,
       CASE WHEN sd.is_Mirr = 1 THEN 1 - l.OperTypeIn ELSE l.OperTypeIn END AS OperTypeIn,
       CASE WHEN sd.is_Mirr = 1 THEN l.id_Acc_Ext ELSE l.id_Acc END AS id_Acc,
       CASE WHEN sd.is_Mirr = 1 THEN l.id_Acc ELSE l.id_Acc_Ext END AS id_Acc_Ext,
       CASE WHEN sd.is_Mirr = 1 THEN l.id_Warehouse_Ext ELSE l.id_Warehouse END AS id_Warehouse,
       CASE WHEN sd.is_Mirr = 1 THEN l.id_Warehouse ELSE l.id_Warehouse_Ext END AS id_Warehouse_Ext,
       CASE WHEN sd.is_Mirr = 1 THEN l.id_Manufact_Ext ELSE l.id_Manufact END AS id_Manufact,
       CASE WHEN sd.is_Mirr = 1 THEN l.id_Manufact ELSE l.id_Manufact_Ext END AS id_Manufact_Ext,
       sd.is_Mirr,
       CASE WHEN (CASE WHEN sd.is_Mirr = 1 THEN 1 - l.OperTypeIn ELSE l.OperTypeIn END) = 1 THEN 1 ELSE -1 END
           AS OperTypeSIGN
FROM v_OpLineFig l
JOIN op_Side sd ON sd.is_Mirr = 0
    OR (l.id_Acc IS NOT NULL AND l.id_Acc_Ext IS NOT NULL)
    OR (l.id_Warehouse IS NOT NULL AND l.id_Warehouse_Ext IS NOT NULL)
    OR (l.id_Manufact IS NOT NULL AND l.id_Manufact_Ext IS NOT NULL);

CREATE VIEW v_OperExt AS
SELECT id_Oper,
    MAX(CASE WHEN Type = 1 AND NumPrm = 1 THEN DigVal END) AS Dig1,
    MAX(CASE WHEN Type = 1 AND NumPrm = 2 THEN DigVal END) AS Dig2,
    MAX(CASE WHEN Type = 1 AND NumPrm = 3 THEN DigVal END) AS Dig3,
    MAX(CASE WHEN Type = 1 AND NumPrm = 4 THEN DigVal END) AS Dig4,
    MAX(CASE WHEN Type = 1 AND NumPrm = 5 THEN DigVal END) AS Dig5,
    MAX(CASE WHEN Type = 1 AND NumPrm = 6 THEN DigVal END) AS Dig6,
    MAX(CASE WHEN Type = 1 AND NumPrm = 7 THEN DigVal END) AS Dig7,
    MAX(CASE WHEN Type = 1 AND NumPrm = 8 THEN DigVal END) AS Dig8,
    MAX(CASE WHEN Type = 1 AND NumPrm = 9 THEN DigVal END) AS Dig9,
    MAX(CASE WHEN Type = 1 AND NumPrm = 10 THEN DigVal END) AS Dig10,
    MAX(CASE WHEN Type = 1 AND NumPrm = 11 THEN DigVal END) AS Dig11,
    MAX(CASE WHEN Type = 1 AND NumPrm = 12 THEN DigVal END) AS Dig12,
    MAX(CASE WHEN Type = 1 AND NumPrm = 13 THEN DigVal END) AS Dig13,
    MAX(CASE WHEN Type = 1 AND NumPrm = 14 THEN DigVal END) AS Dig14,
    MAX(CASE WHEN Type = 1 AND NumPrm = 15 THEN DigVal END) AS Dig15,
    MAX(CASE WHEN Type = 2 AND NumPrm = 1 THEN StrVal END) AS Str1,
    MAX(CASE WHEN Type = 2 AND NumPrm = 2 THEN StrVal END) AS Str2,
    MAX(CASE WHEN Type = 2 AND NumPrm = 3 THEN StrVal END) AS Str3,
    MAX(CASE WHEN Type = 2 AND NumPrm = 4 THEN StrVal END) AS Str4,
    MAX(CASE WHEN Type = 2 AND NumPrm = 5 THEN StrVal END) AS Str5,
    MAX(CASE WHEN Type = 2 AND NumPrm = 6 THEN StrVal END) AS Str6,
    MAX(CASE WHEN Type = 2 AND NumPrm = 7 THEN StrVal END) AS Str7,
    MAX(CASE WHEN Type = 2 AND NumPrm = 8 THEN StrVal END) AS Str8,
    MAX(CASE WHEN Type = 2 AND NumPrm = 9 THEN StrVal END) AS Str9,
    MAX(CASE WHEN Type = 2 AND NumPrm = 10 THEN StrVal END) AS Str10,
    MAX(CASE WHEN Type = 2 AND NumPrm = 11 THEN StrVal END) AS Str11,
    MAX(CASE WHEN Type = 2 AND NumPrm = 12 THEN StrVal END) AS Str12,
    MAX(CASE WHEN Type = 2 AND NumPrm = 13 THEN StrVal END) AS Str13,
    MAX(CASE WHEN Type = 2 AND NumPrm = 14 THEN StrVal END) AS Str14,
    MAX(CASE WHEN Type = 2 AND NumPrm = 15 THEN StrVal END) AS Str15,
    MAX(CASE WHEN Type = 3 AND NumPrm = 1 THEN DateVal END) AS Date1,
    MAX(CASE WHEN Type = 3 AND NumPrm = 2 THEN DateVal END) AS Date2,
    MAX(CASE WHEN Type = 3 AND NumPrm = 3 THEN DateVal END) AS Date3,
    MAX(CASE WHEN Type = 3 AND NumPrm = 4 THEN DateVal END) AS Date4,
    MAX(CASE WHEN Type = 3 AND NumPrm = 5 THEN DateVal END) AS Date5,
    MAX(CASE WHEN Type = 3 AND NumPrm = 6 THEN DateVal END) AS Date6,
    MAX(CASE WHEN Type = 3 AND NumPrm = 7 THEN DateVal END) AS Date7,
    MAX(CASE WHEN Type = 3 AND NumPrm = 8 THEN DateVal END) AS Date8,
    MAX(CASE WHEN Type = 3 AND NumPrm = 9 THEN DateVal END) AS Date9,
    MAX(CASE WHEN Type = 3 AND NumPrm = 10 THEN DateVal END) AS Date10,
    MAX(CASE WHEN Type = 3 AND NumPrm = 11 THEN DateVal END) AS Date11,
    MAX(CASE WHEN Type = 3 AND NumPrm = 12 THEN DateVal END) AS Date12,
    MAX(CASE WHEN Type = 3 AND NumPrm = 13 THEN DateVal END) AS Date13,
    MAX(CASE WHEN Type = 3 AND NumPrm = 14 THEN DateVal END) AS Date14,
    MAX(CASE WHEN Type = 3 AND NumPrm = 15 THEN DateVal END) AS Date15
FROM op_OperExtData
GROUP BY id_Oper;

-- Profit of a row in business currency: a sale earns its price over its cost, a profit or expense
-- operation is its sum; a settlement in another currency earns or loses the difference of the two sums, and a
-- rate difference is itself one.
CREATE VIEW v_OperProfit AS
SELECT f.*,
       CASE WHEN f.OperVid = 1 AND f.OperTypeIn = 0 AND f.id_Repr IS NOT NULL AND f.id_OperWare IS NOT NULL
                THEN f.OperSumCalced - COALESCE(f.CRN_OperSum_Inv, 0)
            WHEN f.OperVid IN (2, 3, 4) AND f.Koeff = 1 THEN f.OperSumCalced
            WHEN f.OperVid IN (2, 3, 4) AND f.Koeff = -1 THEN -f.OperSumCalced
            ELSE 0 END AS OperDeltaCrn,
       CASE WHEN f.OperVid = -1 THEN f.OperTypeSIGN * f.OperSumCalced
            WHEN f.OperVid IN (2, 4) AND COALESCE(f.Koeff, 0) = 0 AND f.Id_CurrencySys IS NOT NULL
                 AND f.Id_CurrencySys <> f.Id_CurrencyOper
                THEN f.OperTypeSIGN * (f.OperSumCalced - COALESCE(f.OperSum_OfferCalced, 0))
            ELSE 0 END AS OperRateDeltaCrn
FROM v_OperFig f;

-- The archive row: every list of operation rows selects its columns from here. Extra data is looked up per
-- value through its unique index, and only for operations that have any (xf): joining the pivot would
-- aggregate every operation's values for each query.
CREATE VIEW v_ArcRow AS
SELECT p.id_Oper, p.DateCreate, p.OperVid, b.Name AS BusinessName, p.Correct, p.OperTypeIn,
       co.ShortName AS CurrencyOperShortName, p.AmountOper, p.OperTypeSIGN * p.AmountOper AS AmountOper2,
       p.LinePrice_m4 / 10000.0 AS PriceOper, COALESCE(m.ShortName, m.Name) AS MeasureName,
       cs.ShortName AS CurrencySysShortName, p.LineSummSys_m4 / 10000.0 AS SummSys,
       p.id_Acc, p.id_Warehouse, p.id_Manufact,
       COALESCE(a1.Name, w1.Name, m1.Name) AS SrcName,
       CASE WHEN p.id_Acc IS NOT NULL THEN a1.ID_Main WHEN p.id_Warehouse IS NOT NULL THEN w1.ID_Main
            ELSE m1.ID_Main END AS SrcID_Main,
       p.id_Repr, p.id_Acc_Ext, p.id_Warehouse_Ext, p.id_Manufact_Ext,
       COALESCE(r.Name, a2.Name, w2.Name, m2.Name) AS ReprName,
       CASE WHEN p.id_Repr IS NOT NULL THEN r.ID_Main WHEN p.id_Acc_Ext IS NOT NULL THEN a2.ID_Main
            WHEN p.id_Warehouse_Ext IS NOT NULL THEN w2.ID_Main ELSE m2.ID_Main END AS ReprID_Main,
       p.PriceInv_m4 / 10000.0 AS PriceInv, ci.ShortName AS CurrencyInvShortName,
       p.id_Goods, g.Name AS WareName, g.ID_Main AS WareID_Main,
       p.Koeff,
       CASE p.Koeff WHEN 0 THEN 'Расчет с контрагентом' WHEN 1 THEN 'Прибыль' WHEN -1 THEN 'Затрата' END
           AS KoeffName,
       p.CheckDate, p.id_UserChecker, fd.Name AS FormalDistribName, fu.Name AS FuncDistribName, p.Deleted,
       p.id_ContrAgent, ca.Name AS ContrAgentName, p.SummOper_m4 / 10000.0 AS SummOper,
       CASE WHEN p.OperTypeIn = 1 THEN v.TypeNameIn ELSE v.TypeNameOut END AS TypeName,
       COALESCE(b.Num, '') || '-' || p.id_Oper AS OperNum,
       p.OperDeltaCrn * COALESCE(NULLIF(p.RateMain, 0), 1) / COALESCE(NULLIF(p.RateOper, 0), 1) AS OperDelta,
       p.OperRateDeltaCrn * COALESCE(NULLIF(p.RateMain, 0), 1) / COALESCE(NULLIF(p.RateOper, 0), 1)
           AS OperRateDelta,
       (p.OperDeltaCrn + p.OperRateDeltaCrn) * COALESCE(NULLIF(p.RateMain, 0), 1)
           / COALESCE(NULLIF(p.RateOper, 0), 1) AS OperTotalDelta,
       day_of(p.DateLocal) - day_of(p.DateCreate) AS DTDiff,
       CASE WHEN p.CheckDate IS NULL THEN 0 ELSE 1 END AS HasViza,
       p.OperState, p.SummSys_m4 / 10000.0 AS OperSummSys,
       p.Imp_PayBasic, p.AccInv_PayAssignment, p.Contract,
       p.OperDeltaCrn, p.OperRateDeltaCrn, p.OperDeltaCrn + p.OperRateDeltaCrn AS OperTotalDeltaCrn,
       cb.ShortName AS OperCrnName, p.LineSummSys_m4 / 10000.0 AS OperSum_Offer,
       p.OperSumCalced AS CRN_OLD_OperSum, p.OperSum_OfferCalced AS CRN_OLD_OperSum_Offer,
       p.CRN_OperSum_Inv, p.OperSumCalced, p.OperSum_OfferCalced,
       CASE WHEN day_of(p.DateCreate) <= day_of((SELECT MAX(d.DayDate) FROM DD_Day d
                                                  WHERE d.id_business = p.id_business AND d.State = 2))
            THEN 1 ELSE 0 END AS Blocked,
       cb.ShortName AS CurrencyBsnName, p.OpComment, p.RealDataCreate,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 1) END AS Dig1,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 2) END AS Dig2,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 3) END AS Dig3,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 4) END AS Dig4,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 5) END AS Dig5,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 6) END AS Dig6,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 7) END AS Dig7,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 8) END AS Dig8,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 9) END AS Dig9,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 10) END AS Dig10,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 11) END AS Dig11,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 12) END AS Dig12,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 13) END AS Dig13,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 14) END AS Dig14,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DigVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 1 AND e.NumPrm = 15) END AS Dig15,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 1) END AS Str1,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 2) END AS Str2,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 3) END AS Str3,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 4) END AS Str4,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 5) END AS Str5,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 6) END AS Str6,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 7) END AS Str7,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 8) END AS Str8,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 9) END AS Str9,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 10) END AS Str10,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 11) END AS Str11,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 12) END AS Str12,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 13) END AS Str13,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 14) END AS Str14,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.StrVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 2 AND e.NumPrm = 15) END AS Str15,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 1) END AS Date1,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 2) END AS Date2,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 3) END AS Date3,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 4) END AS Date4,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 5) END AS Date5,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 6) END AS Date6,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 7) END AS Date7,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 8) END AS Date8,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 9) END AS Date9,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 10) END AS Date10,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 11) END AS Date11,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 12) END AS Date12,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 13) END AS Date13,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 14) END AS Date14,
       CASE WHEN xf.id_Oper IS NOT NULL THEN (SELECT e.DateVal FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = 3 AND e.NumPrm = 15) END AS Date15,
       v.OperVidName, p.OperTypeSIGN * p.OperSumCalced AS CRN_OperSumRez,
       day_of(p.DateCreate) * 86400000 AS OnlyDate, p.is_Mirr, p.id_Repr_Ex, p.id_business,
       p.OperTypeSIGN, p.VatIn, p.AutoGen, p.id_OperParent, p.id_old_Oper, p.id_LC_Oper, p.id_Replicator,
       rp.ShortName AS ReplicatorShortName, p.id_UserCreator, b.Id_Currency AS Id_CurrencyBsn,
       b.Num AS BusinessNum, p.DateLocal, p.Id_CurrencyOper, co.Name AS CurrencyOperName, p.RateOper,
       p.id_Measure, p.RealKoef, p.AmountOperBaseMS, p.Id_CurrencySys, cs.Name AS CurrencySysName, p.RateSys,
       p.Id_CurrencyInv, p.RateInv, ci.Name AS CurrencyInvName, p.id_FormalDistrib, p.id_FuncDistrib,
       ca.id_CAGroup, p.HidedOper, p.RateMain, p.id_DocType,
       (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = p.id_Oper AND ch.Deleted = 0) AS HasChild,
       p.id_OperWare, a1.id_Acc_Group, w1.id_Warehouse_Group, m1.id_Manufact_Group,
       uc.FIO AS CreatorFIO, p.id_Raw, p.id_ExtRaw, p.id_Service, uk.FIO AS CheckerFIO,
       p.AmountOper * p.PriceInv_m4 / 10000.0 AS OperSum_Inv
FROM v_OperProfit p
JOIN Bsn_Business b ON b.id_business = p.id_business
JOIN op_Vid v ON v.OperVid = p.OperVid
LEFT JOIN Crn_Currency co ON co.Id_Currency = p.Id_CurrencyOper
LEFT JOIN Crn_Currency cs ON cs.Id_Currency = p.Id_CurrencySys
LEFT JOIN Crn_Currency ci ON ci.Id_Currency = p.Id_CurrencyInv
LEFT JOIN Crn_Currency cb ON cb.Id_Currency = b.Id_Currency
LEFT JOIN PL_Measure m ON m.id_Measure = p.id_Measure
LEFT JOIN PL_Goods g ON g.id_Goods = p.id_Goods
LEFT JOIN Acc_Acc a1 ON a1.id_Acc = p.id_Acc
LEFT JOIN WH_WareHouse w1 ON w1.id_Warehouse = p.id_Warehouse
LEFT JOIN MN_Manufact m1 ON m1.id_Manufact = p.id_Manufact
LEFT JOIN CA_Repr r ON r.id_Repr = p.id_Repr
LEFT JOIN Acc_Acc a2 ON a2.id_Acc = p.id_Acc_Ext
LEFT JOIN WH_WareHouse w2 ON w2.id_Warehouse = p.id_Warehouse_Ext
LEFT JOIN MN_Manufact m2 ON m2.id_Manufact = p.id_Manufact_Ext
LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = p.id_ContrAgent
LEFT JOIN OP_FormalDistrib fd ON fd.id_FormalDistrib = p.id_FormalDistrib
LEFT JOIN OP_FuncDistrib fu ON fu.id_FuncDistrib = p.id_FuncDistrib
LEFT JOIN Rpl_Replicator rp ON rp.id_Replicator = p.id_Replicator
LEFT JOIN v_UserName uc ON uc.id_User = p.id_UserCreator
LEFT JOIN v_UserName uk ON uk.id_User = p.id_UserChecker
LEFT JOIN op_OperExtData xf ON xf.id_Oper_ExtData =
    (SELECT e.id_Oper_ExtData FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper LIMIT 1);

-- Reservations (kind 201) line by line: what child ware operations wrote out against them ("Выписано") and,
-- of that, what is visaed ("Выдано"); the debt is what is reserved and not yet issued.
CREATE VIEW v_Rez AS
SELECT r.id_OperWare, r.id_Oper, r.id_business, r.DateCreate, r.id_Warehouse, r.id_Repr, r.id_ContrAgent,
       r.id_Goods, r.id_Measure, r.AmountOper, r.AmountOperBaseMS, r.CheckDate,
       c.Written AS AmountOperBaseMS_2, c.Issued AS AmountOperBaseMS_1,
       r.AmountOperBaseMS - c.Issued AS WareDept,
       CASE WHEN r.AmountOperBaseMS - c.Issued > 1e-9 THEN 1 ELSE 0 END AS HasDept
FROM v_OpLine r
-- Children are found through their parent's index; "+" keeps the planner off the ware index, which for a
-- common ware would walk all of its lines for every reservation.
JOIN (SELECT p.id_OperWare,
             (SELECT TOTAL(w.AmountOperBaseMS) FROM op_Oper2 k JOIN op_OperWare w ON w.id_Oper = k.id_Oper
              WHERE k.id_OperParent = p.id_Oper AND k.HidedOper = 0 AND k.Deleted = 0 AND k.OperVid = 1
                  AND +w.id_Goods = p.id_Goods) AS Written,
             (SELECT TOTAL(w.AmountOperBaseMS) FROM op_Oper2 k JOIN op_OperWare w ON w.id_Oper = k.id_Oper
              WHERE k.id_OperParent = p.id_Oper AND k.HidedOper = 0 AND k.Deleted = 0 AND k.OperVid = 1
                  AND k.CheckDate IS NOT NULL AND +w.id_Goods = p.id_Goods) AS Issued
      FROM op_OperWare p) c ON c.id_OperWare = r.id_OperWare
WHERE r.OperVid = 201 AND r.Deleted = 0;

-- A line's measure against the ware's: every measure sharing the ware measure's base, with its factor.
CREATE VIEW v_WareMeasure AS
SELECT g.id_Goods, m.id_Measure, COALESCE(m.Koef, 1) AS Koef
FROM PL_Goods g
JOIN PL_Measure wm ON wm.id_Measure = g.id_Measure
JOIN PL_Measure m ON m.id_Measure = wm.id_Measure
    OR (COALESCE(m.id_BaseMeasure, m.id_Measure) = COALESCE(wm.id_BaseMeasure, wm.id_Measure)
        AND m.Disabled = 0);

-- Postings: one row per object a line moves, from the stored rows only so that a mirror never posts twice. Stock is the
-- sum of Qty over 'W'/'M' rows, money of Summ over 'A'/'C' rows.
-- What postings are made of: the stored side of operations that move figures, with the settlement sum
-- (the offset sum when there is one, else the operation's own).
CREATE VIEW v_PostBase AS
SELECT f.*, CASE WHEN f.OperTypeIn = 1 THEN 1 ELSE -1 END AS OperTypeSIGN,
       CASE WHEN f.Id_CurrencySys IS NOT NULL THEN f.Id_CurrencySys ELSE f.Id_CurrencyOper END AS SettleCurrency,
       CASE WHEN f.Id_CurrencySys IS NOT NULL THEN f.LineSummSys_m4 ELSE f.SummOper_m4 END AS Settle_m4,
       CASE WHEN f.Id_CurrencySys IS NOT NULL THEN f.OperSum_OfferCalced ELSE f.OperSumCalced END AS SettleBsn,
       CASE WHEN f.CheckDate IS NULL THEN 0 ELSE 1 END AS Visa
FROM v_OpLineFig f
WHERE f.Deleted = 0 AND f.OperVid NOT IN (0, 201);

-- Stock: ware lines move their own place (pl 0) and, for a transfer, the second own place the other way
-- (pl 1), in one pass over the lines.
CREATE VIEW v_PostWare AS
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa,
       CASE WHEN (CASE WHEN pl.is_Mirr = 0 THEN id_Warehouse ELSE id_Warehouse_Ext END) IS NOT NULL
            THEN 'W' ELSE 'M' END AS ObjKind,
       CASE WHEN pl.is_Mirr = 0 THEN COALESCE(id_Warehouse, id_Manufact)
            ELSE COALESCE(id_Warehouse_Ext, id_Manufact_Ext) END AS ObjId,
       id_Goods,
       (1 - 2 * pl.is_Mirr) * OperTypeSIGN * COALESCE(AmountOperBaseMS, AmountOper * COALESCE(RealKoef, 1)) AS Qty,
       NULL AS Id_Currency, NULL AS Summ_m4,
       CAST(ROUND((1 - 2 * pl.is_Mirr) * OperTypeSIGN * COALESCE(CRN_OperSum_Inv, 0) * 10000) AS INTEGER)
           AS SummBsn_m4
FROM v_PostBase
JOIN op_Side pl
    ON (pl.is_Mirr = 0 AND OperVid IN (1, 101) AND (id_Warehouse IS NOT NULL OR id_Manufact IS NOT NULL))
    OR (pl.is_Mirr = 1 AND OperVid = 1 AND (id_Warehouse_Ext IS NOT NULL OR id_Manufact_Ext IS NOT NULL))
WHERE id_OperWare IS NOT NULL;

-- Money: accounts ('A') and counterparties ('C'), in the currency of the sum and in the business's.
CREATE VIEW v_PostMoney AS
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa, 'C' AS ObjKind, id_ContrAgent AS ObjId, id_Goods,
       NULL AS Qty, SettleCurrency AS Id_Currency, -OperTypeSIGN * Settle_m4 AS Summ_m4,
       CAST(ROUND(-OperTypeSIGN * SettleBsn * 10000) AS INTEGER) AS SummBsn_m4
FROM v_PostBase WHERE OperVid IN (1, 3) AND COALESCE(Koeff, 0) = 0 AND id_ContrAgent IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa, 'A', id_Acc, NULL, NULL,
       Id_CurrencyOper, OperTypeSIGN * SummOper_m4,
       CAST(ROUND(OperTypeSIGN * OperSumCalced * 10000) AS INTEGER)
FROM v_PostBase WHERE OperVid IN (2, 102) AND id_Acc IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa, 'A', id_Acc_Ext, NULL, NULL,
       SettleCurrency, -OperTypeSIGN * Settle_m4,
       CAST(ROUND(-OperTypeSIGN * SettleBsn * 10000) AS INTEGER)
FROM v_PostBase WHERE OperVid = 2 AND id_Acc_Ext IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa, 'C', id_ContrAgent, NULL, NULL,
       SettleCurrency, -OperTypeSIGN * Settle_m4,
       CAST(ROUND(-OperTypeSIGN * SettleBsn * 10000) AS INTEGER)
FROM v_PostBase WHERE OperVid IN (2, 4) AND COALESCE(Koeff, 0) = 0 AND id_ContrAgent IS NOT NULL
    AND id_Acc_Ext IS NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa, 'C', id_ContrAgent, NULL, NULL,
       SettleCurrency, OperTypeSIGN * Settle_m4,
       CAST(ROUND(OperTypeSIGN * SettleBsn * 10000) AS INTEGER)
FROM v_PostBase WHERE OperVid = 102 AND id_Acc IS NULL AND id_ContrAgent IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, Visa,
       CASE WHEN id_Acc IS NOT NULL THEN 'A' ELSE 'C' END, COALESCE(id_Acc, id_ContrAgent), NULL, NULL,
       Id_CurrencyOper, 0, CAST(ROUND(OperTypeSIGN * OperSumCalced * 10000) AS INTEGER)
FROM v_PostBase WHERE OperVid = -1 AND (id_Acc IS NOT NULL OR id_ContrAgent IS NOT NULL);

-- Stock and money queries read their own part: a condition on the whole cannot reach the parts' indexes.
CREATE VIEW v_Post AS
SELECT * FROM v_PostWare
UNION ALL
SELECT * FROM v_PostMoney;
