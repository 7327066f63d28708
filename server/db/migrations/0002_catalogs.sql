-- Catalogs and administration: replicators, groups, accounts, warehouses, manufactures, wares and their
-- categories, measures, counterparties and representatives, permits, distributions, extra-data names,
-- internal messages.

CREATE TABLE Rpl_Replicator (
    id_Replicator {id},
    Name {t(50)},
    ShortName {t(5)},
    Login {t(20)},
    PwdHash {blob},
    PwdSalt {blob},
    DelPeriod {f},
    Disabled {bool}
);

CREATE TABLE Rpl_ReplBusiness (
    id_Replicator {fk Rpl_Replicator} NOT NULL,
    id_business {fk Bsn_Business} NOT NULL,
    PRIMARY KEY (id_Replicator, id_business)
);

-- One table for every group kind: 0 accounts, 1 representatives, 2 manufactures, 3 warehouses,
-- 5 counterparties. Only account groups nest.
CREATE TABLE Obj_Group (
    id_Group {id},
    GrpKind {int} NOT NULL,
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(255)},
    NameKey {key},
    PID {fk Obj_Group},
    ShowInRoot {bool}
);
CREATE INDEX ix_Obj_Group_Bsn_Kind_Name ON Obj_Group (id_business, GrpKind, NameKey);

CREATE TABLE Acc_Acc (
    id_Acc {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    NameKey {key},
    Bank {t(50)},
    PrsnAccName {t(50)},
    CorrAccName {t(50)},
    INN {t(20)},
    BIK {t(20)},
    Disabled {bool},
    NeedSend {bool},
    ShowInRoot {bool},
    id_Acc_Group {fk Obj_Group},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_Acc_Acc_Bsn_Group ON Acc_Acc (id_business, id_Acc_Group);

CREATE TABLE WH_WareHouse (
    id_Warehouse {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    NameKey {key},
    Addr {t(1000)},
    Disabled {bool},
    NeedSend {bool},
    ShowInRoot {bool},
    id_Warehouse_Group {fk Obj_Group},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_WH_WareHouse_Bsn_Group ON WH_WareHouse (id_business, id_Warehouse_Group);

CREATE TABLE MN_Manufact (
    id_Manufact {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    NameKey {key},
    Addr {t(1000)},
    Disabled {bool},
    NeedSend {bool},
    ShowInRoot {bool},
    id_Manufact_Group {fk Obj_Group},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_MN_Manufact_Bsn_Group ON MN_Manufact (id_business, id_Manufact_Group);

CREATE TABLE PL_ctg_Goods (
    id_Ctg_Goods {id},
    id_business {fk Bsn_Business} NOT NULL,
    id_BaseCtg_Goods {fk PL_ctg_Goods},
    Name {t(255)},
    NameKey {key},
    ShortName {t(100)},
    Disabled {bool},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_PL_ctg_Goods_Bsn_Base ON PL_ctg_Goods (id_business, id_BaseCtg_Goods);

CREATE TABLE PL_Measure (
    id_Measure {id},
    Name {t(50)},
    NameKey {key},
    ShortName {t(10)},
    id_BaseMeasure {fk PL_Measure},
    Koef {f},
    OKEI {t(50)},
    Disabled {bool},
    ID_Main {int},
    ver {ver}
);

CREATE TABLE PL_MeasureBsn (
    id_Measure {fk PL_Measure} NOT NULL,
    id_business {fk Bsn_Business} NOT NULL,
    PRIMARY KEY (id_Measure, id_business)
);

CREATE TABLE PL_Goods (
    id_Goods {id},
    id_business {fk Bsn_Business} NOT NULL,
    id_Ctg_Goods {fk PL_ctg_Goods} NOT NULL,
    Name {t(255)},
    NameKey {key},
    ShortName {t(100)},
    BarCode {t(20)},
    id_Measure {fk PL_Measure},
    GTD {t(50)},
    DocNomCode {t(50)},
    DocPriceCode {t(50)},
    DocArt {t(50)},
    DocNumber {t(50)},
    Country {t(255)},
    Disabled {bool},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_PL_Goods_Ctg ON PL_Goods (id_Ctg_Goods);
CREATE INDEX ix_PL_Goods_Bsn_Name ON PL_Goods (id_business, NameKey);
CREATE INDEX ix_PL_Goods_BarCode ON PL_Goods (BarCode);

CREATE TABLE CA_ContrAgent (
    id_ContrAgent {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    NameKey {key},
    id_CAGroup {fk Obj_Group},
    isOwn {bool},
    Disabled {bool},
    ShowInRoot {bool},
    Id_Currency {fk Crn_Currency},
    Addr {t(2000)},
    Descr {t(2000)},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_CA_ContrAgent_Bsn_Group ON CA_ContrAgent (id_business, id_CAGroup);
CREATE INDEX ix_CA_ContrAgent_Bsn_Name ON CA_ContrAgent (id_business, NameKey);

CREATE TABLE CA_Repr (
    id_Repr {id},
    id_ContrAgent {fk CA_ContrAgent},
    id_business {fk Bsn_Business} NOT NULL,
    isJur {bool},
    Name {t(255)},
    NameKey {key},
    FirstName {t(30)},
    MiddleName {t(30)},
    LastName {t(30)},
    Id_Currency {fk Crn_Currency},
    Disabled {bool},
    NeedSend {bool},
    Addr {t(2000)},
    Descr {t(2000)},
    id_Repr_Group {fk Obj_Group},
    BIK {t(255)},
    Bank {t(255)},
    AccName {t(255)},
    CorAccNAme {t(255)},
    OKPO {t(50)},
    INN {t(50)},
    KPP {t(50)},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_CA_Repr_CA ON CA_Repr (id_ContrAgent);
CREATE INDEX ix_CA_Repr_Bsn_Name ON CA_Repr (id_business, NameKey);

-- Comments and contacts belong to a counterparty or to a representative, never to both.
CREATE TABLE CA_Comment (
    id_comment {id},
    id_ContrAgent {fk CA_ContrAgent},
    id_Repr {fk CA_Repr},
    Comment {t(255)},
    CommentType {int},
    DateCreate {dt},
    id_User {fk Usr_User},
    CHECK ((id_ContrAgent IS NULL) <> (id_Repr IS NULL))
);
CREATE INDEX ix_CA_Comment_CA ON CA_Comment (id_ContrAgent);
CREATE INDEX ix_CA_Comment_Repr ON CA_Comment (id_Repr);

CREATE TABLE CA_Contact (
    id_Contact {id},
    id_ContrAgent {fk CA_ContrAgent},
    id_Repr {fk CA_Repr},
    FIO {t(255)},
    Post {t(50)},
    Phone {t(50)},
    email {t(50)},
    CHECK ((id_ContrAgent IS NULL) <> (id_Repr IS NULL))
);
CREATE INDEX ix_CA_Contact_CA ON CA_Contact (id_ContrAgent);
CREATE INDEX ix_CA_Contact_Repr ON CA_Contact (id_Repr);

-- A permit names exactly one account, account group, counterparty or counterparty group.
CREATE TABLE Usr_Permit (
    id_Permit {id},
    id_Group {fk Usr_Group} NOT NULL,
    id_business {fk Bsn_Business} NOT NULL,
    id_Acc {fk Acc_Acc},
    id_Acc_Group {fk Obj_Group},
    id_ContrAgent {fk CA_ContrAgent},
    id_CAGroup {fk Obj_Group},
    CHECK ((id_Acc IS NOT NULL) + (id_Acc_Group IS NOT NULL) + (id_ContrAgent IS NOT NULL)
           + (id_CAGroup IS NOT NULL) = 1)
);
CREATE INDEX ix_Usr_Permit_Group_Bsn ON Usr_Permit (id_Group, id_business);

CREATE TABLE OP_FormalDistrib (
    id_FormalDistrib {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    NameKey {key},
    Deleted {bool}
);

CREATE TABLE OP_FuncDistrib (
    id_FuncDistrib {id},
    id_business {fk Bsn_Business} NOT NULL,
    Name {t(50)},
    NameKey {key},
    Deleted {bool}
);

CREATE TABLE OP_Oper_ExtDataNames (
    id_Oper_ExtDataNames {id},
    id_business {fk Bsn_Business} NOT NULL,
    Type {int},
    NumPrm {int},
    ParName {t(100)},
    Visible {bool},
    NeedSend {bool},
    OrdNum {int},
    UNIQUE (id_business, Type, NumPrm)
);

CREATE TABLE MSG_State (
    id_State {id},
    StateName {t(50)},
    OrdNum {int}
);

CREATE TABLE MSG_Msg (
    id_Msg {id},
    id_User {fk Usr_User} NOT NULL,
    Body {t(8000)},
    RepBody {t(8000)},
    DateCreate {dt},
    DateClose {dt},
    WasRead {bool},
    id_State {fk MSG_State},
    id_UserReply {fk Usr_User}
);
CREATE INDEX ix_MSG_Msg_DateCreate ON MSG_Msg (DateCreate);
CREATE INDEX ix_MSG_Msg_User ON MSG_Msg (id_User);

-- Accounts (ObjKind 2) and counterparties (ObjKind 5) the permits of a user's groups name, directly or
-- through their group. Only isPPP users are limited to these rows.
CREATE VIEW v_UserObj AS
SELECT ug.id_User, p.id_business, 2 AS ObjKind, a.id_Acc AS ID
FROM Usr_UserGroup ug
JOIN Usr_Group g ON g.id_Group = ug.id_Group AND g.Disabled = 0
JOIN Usr_Permit p ON p.id_Group = ug.id_Group
JOIN Acc_Acc a ON a.id_business = p.id_business
              AND (a.id_Acc = p.id_Acc OR (p.id_Acc_Group IS NOT NULL AND a.id_Acc_Group = p.id_Acc_Group))
UNION
SELECT ug.id_User, p.id_business, 5 AS ObjKind, c.id_ContrAgent AS ID
FROM Usr_UserGroup ug
JOIN Usr_Group g ON g.id_Group = ug.id_Group AND g.Disabled = 0
JOIN Usr_Permit p ON p.id_Group = ug.id_Group
JOIN CA_ContrAgent c ON c.id_business = p.id_business
                    AND (c.id_ContrAgent = p.id_ContrAgent
                         OR (p.id_CAGroup IS NOT NULL AND c.id_CAGroup = p.id_CAGroup));

INSERT INTO MSG_State (id_State, StateName, OrdNum) VALUES
    (1, 'Новое', 1),
    (2, 'В работе', 2),
    (3, 'Выполнено', 3),
    (4, 'Отклонено', 4);

-- Every catalog object under the kind number the object pickers use: 1 business, 2 account, 3 warehouse,
-- 4 manufacture, 5 counterparty, 6 counterparty group, 7 and 9 representative, 8 ware, 10 account group,
-- 11 warehouse group, 12 manufacture group, 13 representative group, 15 ware category.
CREATE VIEW v_Obj AS
SELECT 1 AS id_Obj, id_business AS ID, Name, id_business AS id_bsn FROM Bsn_Business
UNION ALL SELECT 2, id_Acc, Name, id_business FROM Acc_Acc
UNION ALL SELECT 3, id_Warehouse, Name, id_business FROM WH_WareHouse
UNION ALL SELECT 4, id_Manufact, Name, id_business FROM MN_Manufact
UNION ALL SELECT 5, id_ContrAgent, Name, id_business FROM CA_ContrAgent
UNION ALL SELECT 6, id_Group, Name, id_business FROM Obj_Group WHERE GrpKind = 5
UNION ALL SELECT 7, id_Repr, Name, id_business FROM CA_Repr
UNION ALL SELECT 8, id_Goods, Name, id_business FROM PL_Goods
UNION ALL SELECT 9, id_Repr, Name, id_business FROM CA_Repr
UNION ALL SELECT 10, id_Group, Name, id_business FROM Obj_Group WHERE GrpKind = 0
UNION ALL SELECT 11, id_Group, Name, id_business FROM Obj_Group WHERE GrpKind = 3
UNION ALL SELECT 12, id_Group, Name, id_business FROM Obj_Group WHERE GrpKind = 2
UNION ALL SELECT 13, id_Group, Name, id_business FROM Obj_Group WHERE GrpKind = 1
UNION ALL SELECT 15, id_Ctg_Goods, Name, id_business FROM PL_ctg_Goods;

-- Catalog objects awaiting approval (ID_Main Null) under the approval window's kind numbers.
CREATE VIEW v_NewObj AS
SELECT 2 AS ObjID, 'Счет' AS ObjName, a.id_Acc AS ID, a.id_business, a.Name, NULL AS ShortName,
       a.Bank AS ExtInfo
FROM Acc_Acc a WHERE a.ID_Main IS NULL
UNION ALL
SELECT 4, 'Склад', w.id_Warehouse, w.id_business, w.Name, NULL, w.Addr
FROM WH_WareHouse w WHERE w.ID_Main IS NULL
UNION ALL
SELECT 5, 'Представитель', r.id_Repr, r.id_business, r.Name, NULL, c.Name
FROM CA_Repr r LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = r.id_ContrAgent WHERE r.ID_Main IS NULL
UNION ALL
SELECT 6, 'Производство', m.id_Manufact, m.id_business, m.Name, NULL, m.Addr
FROM MN_Manufact m WHERE m.ID_Main IS NULL
UNION ALL
SELECT 8, 'Товар', g.id_Goods, g.id_business, g.Name, g.ShortName, cg.Name
FROM PL_Goods g JOIN PL_ctg_Goods cg ON cg.id_Ctg_Goods = g.id_Ctg_Goods WHERE g.ID_Main IS NULL
UNION ALL
SELECT 12, 'Категория товаров', k.id_Ctg_Goods, k.id_business, k.Name, k.ShortName, p.Name
FROM PL_ctg_Goods k LEFT JOIN PL_ctg_Goods p ON p.id_Ctg_Goods = k.id_BaseCtg_Goods WHERE k.ID_Main IS NULL;
