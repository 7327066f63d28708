-- Period closings of the business balance, the closing an operation was written by, and the postings with
-- their operation's class. Builds only on what 0003 and 0004 made, so a database at a later step takes it
-- last.

CREATE TABLE Bal_Rez (
    id_Rez {id},
    id_business {fk Bsn_Business} NOT NULL,
    DateCreate {dt} NOT NULL,
    Name {t(50)},
    id_User {fk Usr_User}
);
CREATE INDEX ix_Bal_Rez_Bsn_Date ON Bal_Rez (id_business, DateCreate);

ALTER TABLE op_Oper2 ADD COLUMN id_Rez {fk Bal_Rez};
CREATE INDEX ix_op_Oper2_Rez ON op_Oper2 (id_Rez) WHERE id_Rez IS NOT NULL;

-- v_Post's rows (the same branches, signs and rounding as v_PostWare and v_PostMoney) with what the balance
-- classes them by: the operation's kind, nature, direction and own objects. One pass then gives both the
-- state of every object and the article every posting of a period counts in.
CREATE VIEW v_PostBal AS
SELECT id_Oper, id_OperWare, id_business, DateCreate,
       CASE WHEN (CASE WHEN pl.is_Mirr = 0 THEN id_Warehouse ELSE id_Warehouse_Ext END) IS NOT NULL
            THEN 'W' ELSE 'M' END AS ObjKind,
       CASE WHEN pl.is_Mirr = 0 THEN COALESCE(id_Warehouse, id_Manufact)
            ELSE COALESCE(id_Warehouse_Ext, id_Manufact_Ext) END AS ObjId,
       id_Goods, NULL AS Id_Currency, NULL AS Summ_m4,
       CAST(ROUND((1 - 2 * pl.is_Mirr) * OperTypeSIGN * COALESCE(CRN_OperSum_Inv, 0) * 10000) AS INTEGER)
           AS SummBsn_m4,
       OperVid, Koeff, OperTypeIn, id_Acc AS OpAcc, id_Acc_Ext AS OpAccExt, id_Warehouse AS OpWH,
       id_Manufact AS OpMN, id_Warehouse_Ext AS OpWHExt, id_Manufact_Ext AS OpMNExt, id_ContrAgent AS OpCA
FROM v_PostBase
JOIN op_Side pl
    ON (pl.is_Mirr = 0 AND OperVid IN (1, 101) AND (id_Warehouse IS NOT NULL OR id_Manufact IS NOT NULL))
    OR (pl.is_Mirr = 1 AND OperVid = 1 AND (id_Warehouse_Ext IS NOT NULL OR id_Manufact_Ext IS NOT NULL))
WHERE id_OperWare IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, 'C', id_ContrAgent, id_Goods,
       SettleCurrency, -OperTypeSIGN * Settle_m4, CAST(ROUND(-OperTypeSIGN * SettleBsn * 10000) AS INTEGER),
       OperVid, Koeff, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse, id_Manufact, id_Warehouse_Ext,
       id_Manufact_Ext, id_ContrAgent
FROM v_PostBase WHERE OperVid IN (1, 3) AND COALESCE(Koeff, 0) = 0 AND id_ContrAgent IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, 'A', id_Acc, NULL,
       Id_CurrencyOper, OperTypeSIGN * SummOper_m4, CAST(ROUND(OperTypeSIGN * OperSumCalced * 10000) AS INTEGER),
       OperVid, Koeff, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse, id_Manufact, id_Warehouse_Ext,
       id_Manufact_Ext, id_ContrAgent
FROM v_PostBase WHERE OperVid IN (2, 102) AND id_Acc IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, 'A', id_Acc_Ext, NULL,
       SettleCurrency, -OperTypeSIGN * Settle_m4, CAST(ROUND(-OperTypeSIGN * SettleBsn * 10000) AS INTEGER),
       OperVid, Koeff, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse, id_Manufact, id_Warehouse_Ext,
       id_Manufact_Ext, id_ContrAgent
FROM v_PostBase WHERE OperVid = 2 AND id_Acc_Ext IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, 'C', id_ContrAgent, NULL,
       SettleCurrency, -OperTypeSIGN * Settle_m4, CAST(ROUND(-OperTypeSIGN * SettleBsn * 10000) AS INTEGER),
       OperVid, Koeff, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse, id_Manufact, id_Warehouse_Ext,
       id_Manufact_Ext, id_ContrAgent
FROM v_PostBase WHERE OperVid IN (2, 4) AND COALESCE(Koeff, 0) = 0 AND id_ContrAgent IS NOT NULL
    AND id_Acc_Ext IS NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate, 'C', id_ContrAgent, NULL,
       SettleCurrency, OperTypeSIGN * Settle_m4, CAST(ROUND(OperTypeSIGN * SettleBsn * 10000) AS INTEGER),
       OperVid, Koeff, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse, id_Manufact, id_Warehouse_Ext,
       id_Manufact_Ext, id_ContrAgent
FROM v_PostBase WHERE OperVid = 102 AND id_Acc IS NULL AND id_ContrAgent IS NOT NULL
UNION ALL
SELECT id_Oper, id_OperWare, id_business, DateCreate,
       CASE WHEN id_Acc IS NOT NULL THEN 'A' ELSE 'C' END, COALESCE(id_Acc, id_ContrAgent), NULL,
       Id_CurrencyOper, 0, CAST(ROUND(OperTypeSIGN * OperSumCalced * 10000) AS INTEGER),
       OperVid, Koeff, OperTypeIn, id_Acc, id_Acc_Ext, id_Warehouse, id_Manufact, id_Warehouse_Ext,
       id_Manufact_Ext, id_ContrAgent
FROM v_PostBase WHERE OperVid = -1 AND (id_Acc IS NOT NULL OR id_ContrAgent IS NOT NULL);

-- The balance's count of operations awaiting a visa.
CREATE INDEX ix_op_Oper2_Unvisaed ON op_Oper2 (id_business, DateCreate)
    WHERE CheckDate IS NULL AND Deleted = 0 AND HidedOper = 0;
