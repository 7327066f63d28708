-- Rows of the outside warehouse program's reports, one per row sent by a load, with what the server made
-- of them: the objects found and, for a row it could not take, the reason (eventType other than 0).

CREATE TABLE SH_Item (
    id_Item {id},
    id_Session {fk SH_Session},
    ItemKind {int},
    Mode {int},
    id_WareHouse {fk WH_WareHouse},
    id_Goods {fk PL_Goods},
    id_ContrAgent {fk CA_ContrAgent},
    id_Oper {fk op_Oper2},
    WHText {t(255)},
    GoodsText {t(255)},
    CAText {t(255)},
    GroupName {t(255)},
    OperText {t(255)},
    DocText {t(255)},
    Col_B {t(255)},
    Col_C {t(255)},
    Col_G {t(255)},
    GoodsCode {t(50)},
    GroupCode {t(50)},
    MeasureText {t(50)},
    AmountText {t(50)},
    Amount {f},
    Price_m4 {m4},
    Price2_m4 {m4},
    DateOper {dt},
    eventType {int},
    comment {t(255)}
);
CREATE INDEX ix_SH_Item_Session ON SH_Item (id_Session);

-- Imported bank payments are matched against the operations already there by these columns.
CREATE INDEX ix_op_Oper2_Acc_Date ON op_Oper2 (id_Acc, DateCreate);
