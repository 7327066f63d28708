-- A condition's "automatic" may be left empty (any operation, generated or not): the column takes Null.
-- The runner keeps foreign keys off while a step runs, so the conditions' children keep their references
-- across the rebuild; it checks them before the step commits.

CREATE TABLE AP_Obj_new (
    id_AP_Obj {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    OperVid {int},
    OperTypeIn {bool null},
    Correct {bool null},
    id_User {fk Usr_User},
    DateCreateAP {dt},
    Deleted {bool},
    AutoGen {bool null},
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
INSERT INTO AP_Obj_new SELECT * FROM AP_Obj;
DROP TABLE AP_Obj;
ALTER TABLE AP_Obj_new RENAME TO AP_Obj;
CREATE INDEX ix_AP_Obj_Bsn ON AP_Obj (id_business) WHERE Deleted = 0;
