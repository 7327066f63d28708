-- The cost-category reports of the costing business: the report variants, their categories (a tree per
-- variant) with the conditions that put operations into them, and each category's further values.
CREATE TABLE CustRep_Rep (
    id_Rep {int} PRIMARY KEY,
    Name {t(255)},
    Ver {int}
);
INSERT INTO CustRep_Rep (id_Rep, Name, Ver) VALUES
    (1, 'Отчет по Ворсе', 1),
    (2, 'Затраты производственного сектора', 2),
    (3, 'Среднемесячные несырьевые затраты КРОНТ', 2),
    (4, 'Внеплановые затраты', 2);

CREATE TABLE CustRep_Cat (
    id_Cat {id},
    id_Rep {fk CustRep_Rep} NOT NULL,
    PID {fk CustRep_Cat},
    Name {t(255)},
    OrdNum {int},
    GrpOper {bool},
    isCat {bool},
    F_OperVid {t(255)},
    F_id_ContrAgent {t(255)},
    ExtStr {t(255)},
    id_Acc {fk Acc_Acc},
    id_FormalDistrib {int},
    id_FuncDistrib {int},
    APlan_m4 {m4}
);
CREATE INDEX ix_CustRep_Cat_Rep ON CustRep_Cat (id_Rep, PID);
CREATE INDEX ix_CustRep_Cat_PID ON CustRep_Cat (PID);

CREATE TABLE CustRep_Flt (
    id_FLT {id},
    id_Cat {fk CustRep_Cat} NOT NULL,
    F_OperVid {t(255)},
    F_id_ContrAgent {t(255)},
    ExtStr {t(255)}
);
CREATE INDEX ix_CustRep_Flt_Cat ON CustRep_Flt (id_Cat);
