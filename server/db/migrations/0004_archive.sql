-- Archive: the archiving runs and the archive numbers of operations; the import sessions of the outside
-- warehouse program; live lists without archived operations; the extra values of an operation kept in one
-- row, so that an archive row reads them by one key instead of one lookup per value.

CREATE TABLE Arc_Run (
    id_Arc {id},
    id_business {fk Bsn_Business} NOT NULL,
    DateCreateArc {dt},
    ArcDate {dt},
    id_User {fk Usr_User}
);
CREATE INDEX ix_Arc_Run_Bsn ON Arc_Run (id_business);

CREATE TABLE SH_Session (
    id_Session {id},
    id_business {fk Bsn_Business},
    IsRevision {bool},
    Caption {t(255)},
    DateCreate {dt},
    id_User {fk Usr_User}
);

ALTER TABLE op_Oper2 ADD COLUMN id_Arc {fk Arc_Run};
ALTER TABLE op_Oper2 ADD COLUMN OrdNum {int};
ALTER TABLE op_Oper2 ADD COLUMN id_Session {fk SH_Session};

-- Archived operations by run and by their archive numbers (numbered per business).
CREATE INDEX ix_op_Oper2_Arc ON op_Oper2 (id_Arc, OrdNum) WHERE id_Arc IS NOT NULL;
CREATE INDEX ix_op_Oper2_Bsn_OrdNum ON op_Oper2 (id_business, OrdNum) WHERE id_Arc IS NOT NULL;
-- The live operations of a business over a period: what every archive list reads.
CREATE INDEX ix_op_Oper2_Live ON op_Oper2 (id_business, DateCreate) WHERE id_Arc IS NULL AND HidedOper = 0;

DROP VIEW v_OpLive;
CREATE VIEW v_OpLive AS SELECT * FROM v_Op WHERE id_Arc IS NULL;

-- What v_OperExt computes, one row per operation that has extra values. Kept by the triggers below in the
-- writing statement's own transaction, whoever writes; rebuilt here from the stored values.
CREATE TABLE op_OperExtRow (
    id_Oper INTEGER PRIMARY KEY,
    Dig1 {f}, Dig2 {f}, Dig3 {f}, Dig4 {f}, Dig5 {f}, Dig6 {f}, Dig7 {f}, Dig8 {f}, Dig9 {f}, Dig10 {f},
    Dig11 {f}, Dig12 {f}, Dig13 {f}, Dig14 {f}, Dig15 {f}, Str1 {t(100)}, Str2 {t(100)}, Str3 {t(100)},
    Str4 {t(100)}, Str5 {t(100)}, Str6 {t(100)}, Str7 {t(100)}, Str8 {t(100)}, Str9 {t(100)}, Str10 {t(100)},
    Str11 {t(100)}, Str12 {t(100)}, Str13 {t(100)}, Str14 {t(100)}, Str15 {t(100)}, Date1 {dt}, Date2 {dt},
    Date3 {dt}, Date4 {dt}, Date5 {dt}, Date6 {dt}, Date7 {dt}, Date8 {dt}, Date9 {dt}, Date10 {dt},
    Date11 {dt}, Date12 {dt}, Date13 {dt}, Date14 {dt}, Date15 {dt}
);
INSERT INTO op_OperExtRow SELECT * FROM v_OperExt;

CREATE TRIGGER tr_keep_op_OperExtData_ins AFTER INSERT ON op_OperExtData BEGIN
    INSERT OR REPLACE INTO op_OperExtRow SELECT * FROM v_OperExt WHERE id_Oper = NEW.id_Oper;
END;
CREATE TRIGGER tr_keep_op_OperExtData_upd AFTER UPDATE ON op_OperExtData BEGIN
    DELETE FROM op_OperExtRow WHERE id_Oper IN (OLD.id_Oper, NEW.id_Oper);
    INSERT INTO op_OperExtRow SELECT * FROM v_OperExt WHERE id_Oper IN (OLD.id_Oper, NEW.id_Oper);
END;
CREATE TRIGGER tr_keep_op_OperExtData_del AFTER DELETE ON op_OperExtData BEGIN
    DELETE FROM op_OperExtRow WHERE id_Oper = OLD.id_Oper;
    INSERT INTO op_OperExtRow SELECT * FROM v_OperExt WHERE id_Oper = OLD.id_Oper;
END;

-- The sides of an operation row as 0003 defines them, with the archive columns.
DROP VIEW v_OperFig;
CREATE VIEW v_OperFig AS
SELECT l.id_Oper, l.id_business, l.OperVid, l.Correct, l.DateCreate, l.DateLocal, l.RealDataCreate,
       l.id_UserCreator, l.Id_CurrencyOper, l.PriceOper_m4, l.RateOper, l.Id_CurrencySys, l.SummSys_m4,
       l.RateSys, l.Id_CurrencyInv, l.RateInv, l.RateMain, l.id_Repr, l.id_Repr_Ex, l.id_ContrAgent, l.Koeff,
       l.id_FormalDistrib, l.id_FuncDistrib, l.id_OperParent, l.id_DocType, l.Imp_PayBasic,
       l.AccInv_PayAssignment, l.Contract, l.OpComment, l.VatIn, l.AutoGen, l.OperState, l.CheckDate,
       l.id_UserChecker, l.Deleted, l.DateDeleted, l.id_UserDeleted, l.HidedOper, l.id_OperEdit, l.ver,
       l.id_Replicator, l.id_LC_Oper, l.id_old_Oper, l.id_Arc, l.OrdNum,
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

-- The archive rows without their names: every column of v_OperProfit but the version, and the count of
-- live children. Kept in op_ArcLine by the triggers below, in the writing statement's own transaction,
-- whoever writes, so that reading a row computes neither its sides, lines and sums nor its children.
CREATE VIEW v_ArcLine AS
SELECT p.id_Oper, p.id_business, p.OperVid, p.Correct, p.DateCreate, p.DateLocal, p.RealDataCreate,
       p.id_UserCreator, p.Id_CurrencyOper, p.PriceOper_m4, p.RateOper, p.Id_CurrencySys, p.SummSys_m4,
       p.RateSys, p.Id_CurrencyInv, p.RateInv, p.RateMain, p.id_Repr, p.id_Repr_Ex, p.id_ContrAgent, p.Koeff,
       p.id_FormalDistrib, p.id_FuncDistrib, p.id_OperParent, p.id_DocType, p.Imp_PayBasic,
       p.AccInv_PayAssignment, p.Contract, p.OpComment, p.VatIn, p.AutoGen, p.OperState, p.CheckDate,
       p.id_UserChecker, p.Deleted, p.DateDeleted, p.id_UserDeleted, p.HidedOper, p.id_OperEdit,
       p.id_Replicator, p.id_LC_Oper, p.id_old_Oper, p.id_Arc, p.OrdNum, p.id_OperWare, p.id_Goods,
       p.id_Measure, p.RealKoef, p.AmountOper, p.AmountOperBaseMS, p.PriceInv_m4, p.id_Raw, p.id_ExtRaw,
       p.id_Service, p.LinePrice_m4, p.LineSummSys_m4, p.SummOper_m4, p.OperSumCalced, p.OperSum_OfferCalced,
       p.CRN_OperSum_Inv, p.OperTypeIn, p.id_Acc, p.id_Acc_Ext, p.id_Warehouse, p.id_Warehouse_Ext,
       p.id_Manufact, p.id_Manufact_Ext, p.is_Mirr, p.OperTypeSIGN, p.OperDeltaCrn, p.OperRateDeltaCrn,
       (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = p.id_Oper AND ch.Deleted = 0) AS HasChild
FROM v_OperProfit p;

-- Columns without a declared type keep every value as the view computes it (no affinity conversions).
CREATE TABLE op_ArcLine (
    id_Oper, id_business, OperVid, Correct, DateCreate, DateLocal, RealDataCreate, id_UserCreator,
    Id_CurrencyOper, PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, Id_CurrencyInv, RateInv,
    RateMain, id_Repr, id_Repr_Ex, id_ContrAgent, Koeff, id_FormalDistrib, id_FuncDistrib, id_OperParent,
    id_DocType, Imp_PayBasic, AccInv_PayAssignment, Contract, OpComment, VatIn, AutoGen, OperState,
    CheckDate, id_UserChecker, Deleted, DateDeleted, id_UserDeleted, HidedOper, id_OperEdit, id_Replicator,
    id_LC_Oper, id_old_Oper, id_Arc, OrdNum, id_OperWare, id_Goods, id_Measure, RealKoef, AmountOper,
    AmountOperBaseMS, PriceInv_m4, id_Raw, id_ExtRaw, id_Service, LinePrice_m4, LineSummSys_m4, SummOper_m4,
    OperSumCalced, OperSum_OfferCalced, CRN_OperSum_Inv, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse,
    id_Warehouse_Ext, id_Manufact, id_Manufact_Ext, is_Mirr, OperTypeSIGN, OperDeltaCrn, OperRateDeltaCrn,
    HasChild
);
INSERT INTO op_ArcLine SELECT * FROM v_ArcLine;
CREATE INDEX ix_op_ArcLine_Oper ON op_ArcLine (id_Oper);
-- The rows of a business over a period in list order.
CREATE INDEX ix_op_ArcLine_Bsn_Date ON op_ArcLine (id_business, DateCreate, id_Oper, is_Mirr, id_OperWare);

CREATE TRIGGER tr_keep_op_Oper2_ins AFTER INSERT ON op_Oper2 BEGIN
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = NEW.id_Oper;
    UPDATE op_ArcLine SET HasChild =
        (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = op_ArcLine.id_Oper AND ch.Deleted = 0)
    WHERE id_Oper = NEW.id_OperParent;
END;
CREATE TRIGGER tr_keep_op_Oper2_upd AFTER UPDATE ON op_Oper2 BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper IN (OLD.id_Oper, NEW.id_Oper);
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = NEW.id_Oper;
    UPDATE op_ArcLine SET HasChild =
        (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = op_ArcLine.id_Oper AND ch.Deleted = 0)
    WHERE id_Oper IN (OLD.id_OperParent, NEW.id_OperParent);
END;
CREATE TRIGGER tr_keep_op_Oper2_del AFTER DELETE ON op_Oper2 BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = OLD.id_Oper;
    UPDATE op_ArcLine SET HasChild =
        (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = op_ArcLine.id_Oper AND ch.Deleted = 0)
    WHERE id_Oper = OLD.id_OperParent;
END;
CREATE TRIGGER tr_keep_op_OperWare_ins AFTER INSERT ON op_OperWare BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = NEW.id_Oper;
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = NEW.id_Oper;
END;
CREATE TRIGGER tr_keep_op_OperWare_upd AFTER UPDATE ON op_OperWare BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper IN (OLD.id_Oper, NEW.id_Oper);
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper IN (OLD.id_Oper, NEW.id_Oper);
END;
CREATE TRIGGER tr_keep_op_OperWare_del AFTER DELETE ON op_OperWare BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = OLD.id_Oper;
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = OLD.id_Oper;
END;

-- The archive row as 0003 defines it, from the kept rows and extra values; the last closed day once per
-- business. id_Arc and OrdNum let a list keep to live or archived operations.
DROP VIEW v_ArcRow;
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
       CASE WHEN day_of(p.DateCreate) <= day_of(dc.DayDate) THEN 1 ELSE 0 END AS Blocked,
       cb.ShortName AS CurrencyBsnName, p.OpComment, p.RealDataCreate,
       x.Dig1, x.Dig2, x.Dig3, x.Dig4, x.Dig5, x.Dig6, x.Dig7, x.Dig8, x.Dig9, x.Dig10, x.Dig11, x.Dig12,
       x.Dig13, x.Dig14, x.Dig15, x.Str1, x.Str2, x.Str3, x.Str4, x.Str5, x.Str6, x.Str7, x.Str8, x.Str9,
       x.Str10, x.Str11, x.Str12, x.Str13, x.Str14, x.Str15, x.Date1, x.Date2, x.Date3, x.Date4, x.Date5,
       x.Date6, x.Date7, x.Date8, x.Date9, x.Date10, x.Date11, x.Date12, x.Date13, x.Date14, x.Date15,
       v.OperVidName, p.OperTypeSIGN * p.OperSumCalced AS CRN_OperSumRez,
       day_of(p.DateCreate) * 86400000 AS OnlyDate, p.is_Mirr, p.id_Repr_Ex, p.id_business,
       p.OperTypeSIGN, p.VatIn, p.AutoGen, p.id_OperParent, p.id_old_Oper, p.id_LC_Oper, p.id_Replicator,
       rp.ShortName AS ReplicatorShortName, p.id_UserCreator, b.Id_Currency AS Id_CurrencyBsn,
       b.Num AS BusinessNum, p.DateLocal, p.Id_CurrencyOper, co.Name AS CurrencyOperName, p.RateOper,
       p.id_Measure, p.RealKoef, p.AmountOperBaseMS, p.Id_CurrencySys, cs.Name AS CurrencySysName, p.RateSys,
       p.Id_CurrencyInv, p.RateInv, ci.Name AS CurrencyInvName, p.id_FormalDistrib, p.id_FuncDistrib,
       ca.id_CAGroup, p.HidedOper, p.RateMain, p.id_DocType,
       p.HasChild,
       p.id_OperWare, a1.id_Acc_Group, w1.id_Warehouse_Group, m1.id_Manufact_Group,
       uc.FIO AS CreatorFIO, p.id_Raw, p.id_ExtRaw, p.id_Service, uk.FIO AS CheckerFIO,
       p.AmountOper * p.PriceInv_m4 / 10000.0 AS OperSum_Inv, p.id_Arc, p.OrdNum
FROM op_ArcLine p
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
LEFT JOIN op_OperExtRow x ON x.id_Oper = p.id_Oper
LEFT JOIN (SELECT id_business, MAX(DayDate) AS DayDate FROM DD_Day WHERE State = 2 GROUP BY id_business) dc
    ON dc.id_business = p.id_business;
