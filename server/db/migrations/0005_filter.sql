-- The filter server: its universes (relations and properties the clients' query texts may name), the saved
-- filters, and the read-only views the relations name. Builds only on what 0004 made.

CREATE TABLE FLT_Univ (
    id_univ INTEGER PRIMARY KEY,
    UnivName {t(50)}
);

CREATE TABLE FLT_Obj (
    ID_Rel INTEGER PRIMARY KEY,
    id_univ {fk FLT_Univ} NOT NULL,
    id_Obj {int} NOT NULL,
    id_RelParent {fk FLT_Obj},
    RelName {t(255)},
    isDetail {bool},
    isExtParam {bool},
    TableName {t(64)},
    RelField {t(64)},
    KeyField {t(64)},
    NameField {t(64)},
    MinLen {int},
    ExtID {int}
);
CREATE INDEX ix_FLT_Obj_Univ ON FLT_Obj (id_univ);

CREATE TABLE FLT_Prop (
    id_Prop INTEGER PRIMARY KEY,
    id_univ {fk FLT_Univ} NOT NULL,
    id_Obj {int} NOT NULL,
    FieldName {t(64)},
    NeedAlias {bool},
    FieldType {t(10)},
    FieldDescr {t(255)}
);
CREATE INDEX ix_FLT_Prop_Univ ON FLT_Prop (id_univ, id_Obj);

CREATE TABLE FLT_Filter (
    id_Filter {id},
    Name {t(255)},
    id_univ {fk FLT_Univ},
    id_business {fk Bsn_Business},
    id_User {fk Usr_User} NOT NULL,
    LastModified {dt}
);
CREATE INDEX ix_FLT_Filter_User ON FLT_Filter (id_User);

CREATE TABLE FLT_Cond (
    id_Cond {id},
    id_Filter {fk FLT_Filter} NOT NULL,
    CondNum {int},
    id_Obj {int},
    id_Prop {int},
    id_Rel {int},
    CondCode {int},
    Par1 {t(1000)},
    Par2 {t(1000)}
);
CREATE INDEX ix_FLT_Cond_Filter ON FLT_Cond (id_Filter);

CREATE TABLE FLT_Grp (
    id_Grp {id},
    id_Filter {fk FLT_Filter} NOT NULL,
    OrdNum {int},
    id_Prop {int},
    id_Obj {int},
    id_Rel {int}
);
CREATE INDEX ix_FLT_Grp_Filter ON FLT_Grp (id_Filter);

CREATE TABLE FLT_Aggs (
    id_Aggs {id},
    id_Filter {fk FLT_Filter} NOT NULL,
    id_Prop {int},
    AggCode {int},
    id_Rel {int}
);
CREATE INDEX ix_FLT_Aggs_Filter ON FLT_Aggs (id_Filter);

-- The searches a person sets most (a counterparty, a sum at least) read the kept archive rows by index,
-- not by a scan of the business. A range of sums is spread over the whole table: the sum's index holds the
-- operation too, so that a search takes the operations from it alone and reads their rows by operation,
-- in the table's order, not in the order of sums, a page per row.
CREATE INDEX ix_op_ArcLine_CA ON op_ArcLine (id_ContrAgent);
CREATE INDEX ix_op_ArcLine_Summ ON op_ArcLine (SummOper_m4 / 10000.0, id_Oper);

-- The relations' tables. The root is the archive row of a live operation (one per side and line), keyed
-- by the three columns a search keeps (ID_Oper, is_Mirr, id_OperWare); money is REAL in currency units and
-- dates are the stored milliseconds, as the archive row has them.
CREATE VIEW fv_Oper AS
SELECT a.* FROM v_ArcRow a WHERE a.id_Arc IS NULL;

CREATE VIEW fv_OperWare AS
SELECT w.id_Oper AS ID_Oper, w.id_OperWare, w.id_Goods, g.Name AS WareName, w.id_Measure,
       COALESCE(m.ShortName, m.Name) AS MeasureName, w.AmountOper, w.AmountOperBaseMS,
       w.PriceOper_m4 / 10000.0 AS PriceOper, w.SummSys_m4 / 10000.0 AS SummSys,
       w.PriceInv_m4 / 10000.0 AS PriceInv
FROM op_OperWare w
LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods
LEFT JOIN PL_Measure m ON m.id_Measure = w.id_Measure;

CREATE VIEW fv_OperBJ AS
SELECT r.id_Oper AS ID_Oper, r.id_BJ_Obj, o.Name AS BJName, r.id_BJ_Item, i.Name AS ItemName,
       t.Name AS TreeName, r.NotUse
FROM BJ_OperRel r
JOIN BJ_Obj o ON o.id_BJ_Obj = r.id_BJ_Obj
LEFT JOIN BJ_Item i ON i.id_BJ_Item = r.id_BJ_Item
LEFT JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree;

CREATE VIEW fv_OperExt AS
SELECT id_Oper AS ID_Oper, Type, NumPrm, DigVal, StrVal, DateVal FROM op_OperExtData;

CREATE VIEW fv_Goods AS
SELECT id_Goods, id_business, id_Ctg_Goods, Name, ShortName, BarCode, DocArt, Country, Disabled
FROM PL_Goods;

CREATE VIEW fv_Ctg AS
SELECT id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, ShortName FROM PL_ctg_Goods;

CREATE VIEW fv_Acc AS
SELECT id_Acc, id_business, id_Acc_Group, Name, Bank, INN, BIK, Disabled FROM Acc_Acc;

CREATE VIEW fv_WH AS
SELECT id_Warehouse, id_business, Name, Addr, Disabled FROM WH_WareHouse;

CREATE VIEW fv_MN AS
SELECT id_Manufact, id_business, Name, Addr, Disabled FROM MN_Manufact;

CREATE VIEW fv_CA AS
SELECT id_ContrAgent, id_business, id_CAGroup, Name, Addr, Descr, isOwn, Disabled FROM CA_ContrAgent;

CREATE VIEW fv_CAGroup AS
SELECT id_Group AS id_CAGroup, id_business, Name FROM Obj_Group WHERE GrpKind = 5;

CREATE VIEW fv_Repr AS
SELECT id_Repr, id_business, id_ContrAgent, Name, isJur, Disabled FROM CA_Repr;

CREATE VIEW fv_Bsn AS
SELECT id_business, Name, ShortName, Num FROM Bsn_Business;

CREATE VIEW fv_User AS
SELECT u.id_User, n.FIO, u.Login FROM Usr_User u JOIN v_UserName n ON n.id_User = u.id_User;

CREATE VIEW fv_Formal AS
SELECT id_FormalDistrib, id_business, Name FROM OP_FormalDistrib;

CREATE VIEW fv_Func AS
SELECT id_FuncDistrib, id_business, Name FROM OP_FuncDistrib;

CREATE VIEW fv_Crn AS
SELECT Id_Currency, Name, ShortName, ISOCode FROM Crn_Currency;

-- Universe 1: operations. Relation ids are the aliases of the query texts (T1 the root). Object kinds are
-- those of the object pickers where a catalog has one (2 account, 5 counterparty ...), so that their
-- values are chosen from it; ExtID, the catalog of the client's choice, is set by 0045.
INSERT INTO FLT_Univ (id_univ, UnivName) VALUES (1, 'Операции');

INSERT INTO FLT_Obj (ID_Rel, id_univ, id_Obj, id_RelParent, RelName, isDetail, isExtParam, TableName,
                     RelField, KeyField, NameField, MinLen, ExtID) VALUES
    (1, 1, 100, NULL, 'Операция', 0, 0, 'fv_Oper', NULL, 'ID_Oper', 'OperNum', 0, NULL),
    (2, 1, 1, 1, 'Бизнес', 0, 0, 'fv_Bsn', 'id_business', 'id_business', 'Name', 0, NULL),
    (3, 1, 2, 1, 'Счет', 0, 0, 'fv_Acc', 'id_Acc', 'id_Acc', 'Name', 0, 2),
    (4, 1, 2, 1, 'Второй счет', 0, 0, 'fv_Acc', 'id_Acc_Ext', 'id_Acc', 'Name', 0, 2),
    (5, 1, 3, 1, 'Склад', 0, 0, 'fv_WH', 'id_Warehouse', 'id_Warehouse', 'Name', 0, 3),
    (6, 1, 3, 1, 'Второй склад', 0, 0, 'fv_WH', 'id_Warehouse_Ext', 'id_Warehouse', 'Name', 0, 3),
    (7, 1, 4, 1, 'Производство', 0, 0, 'fv_MN', 'id_Manufact', 'id_Manufact', 'Name', 0, 4),
    (8, 1, 4, 1, 'Второе производство', 0, 0, 'fv_MN', 'id_Manufact_Ext', 'id_Manufact', 'Name', 0, 4),
    (9, 1, 5, 1, 'Контрагент', 0, 0, 'fv_CA', 'id_ContrAgent', 'id_ContrAgent', 'Name', 0, 5),
    (10, 1, 6, 9, 'Группа контрагентов', 0, 0, 'fv_CAGroup', 'id_CAGroup', 'id_CAGroup', 'Name', 0, 6),
    (11, 1, 7, 1, 'Представитель', 0, 0, 'fv_Repr', 'id_Repr', 'id_Repr', 'Name', 0, 7),
    (12, 1, 8, 1, 'Товар', 0, 0, 'fv_Goods', 'id_Goods', 'id_Goods', 'Name', 3, 8),
    (13, 1, 15, 12, 'Категория товара', 0, 0, 'fv_Ctg', 'id_Ctg_Goods', 'id_Ctg_Goods', 'Name', 0, 15),
    (14, 1, 16, 1, 'Валюта операции', 0, 0, 'fv_Crn', 'Id_CurrencyOper', 'Id_Currency', 'Name', 0, NULL),
    (15, 1, 17, 1, 'Автор', 0, 0, 'fv_User', 'id_UserCreator', 'id_User', 'FIO', 0, NULL),
    (16, 1, 17, 1, 'Визировал', 0, 0, 'fv_User', 'id_UserChecker', 'id_User', 'FIO', 0, NULL),
    (17, 1, 18, 1, 'Формальное распределение', 0, 0, 'fv_Formal', 'id_FormalDistrib', 'id_FormalDistrib',
     'Name', 0, NULL),
    (18, 1, 19, 1, 'Функциональное распределение', 0, 0, 'fv_Func', 'id_FuncDistrib', 'id_FuncDistrib',
     'Name', 0, NULL),
    (19, 1, 20, 1, 'Товарные строки', 1, 0, 'fv_OperWare', 'ID_Oper', 'ID_Oper', NULL, 0, NULL),
    (20, 1, 21, 1, 'Строки бюджета', 1, 0, 'fv_OperBJ', 'ID_Oper', 'ID_Oper', NULL, 0, NULL);

-- One extra-data parameter per number slot of an operation: its value is a whole number the business keeps
-- there (a project, a contract number); conditions on it travel as extra-data lines.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15)
INSERT INTO FLT_Obj (ID_Rel, id_univ, id_Obj, id_RelParent, RelName, isDetail, isExtParam, TableName,
                     RelField, KeyField, NameField, MinLen, ExtID)
SELECT 100 + i, 1, 100 + i, 1, 'Доп. число ' || i, 0, 1, 'fv_OperExt', 'ID_Oper', 'Dig' || i, NULL, 0, NULL
FROM n;

INSERT INTO FLT_Prop (id_Prop, id_univ, id_Obj, FieldName, NeedAlias, FieldType, FieldDescr) VALUES
    (1, 1, 100, 'DateCreate', 0, 'DATE', 'Дата'),
    (2, 1, 100, 'OperVid', 0, 'INT', 'Вид операции'),
    (3, 1, 100, 'OperTypeIn', 0, 'BIT', 'Приход'),
    (4, 1, 100, 'Correct', 0, 'BIT', 'Корректировка'),
    (5, 1, 100, 'Deleted', 0, 'BIT', 'Помечена'),
    (6, 1, 100, 'HasViza', 0, 'BIT', 'Виза|Завизирована'),
    (7, 1, 100, 'CheckDate', 0, 'DATE', 'Виза|Дата визы'),
    (8, 1, 100, 'AmountOper', 0, 'FLOAT', 'Количество'),
    (9, 1, 100, 'PriceOper', 0, 'FLOAT', 'Цена'),
    (10, 1, 100, 'SummOper', 0, 'FLOAT', 'Сумма'),
    (11, 1, 100, 'SummSys', 0, 'FLOAT', 'Сумма зачета'),
    (12, 1, 100, 'OperSumCalced', 0, 'FLOAT', 'Сумма в валюте бизнеса'),
    (13, 1, 100, 'Koeff', 0, 'INT', 'Суть'),
    (14, 1, 100, 'OpComment', 0, 'STR', 'Комментарий'),
    (15, 1, 100, 'Imp_PayBasic', 0, 'STR', 'Документы|Основание'),
    (16, 1, 100, 'AccInv_PayAssignment', 0, 'STR', 'Документы|Назначение платежа'),
    (17, 1, 100, 'Contract', 0, 'STR', 'Документы|Договор'),
    (18, 1, 100, 'OperNum', 0, 'STR', 'Номер'),
    (19, 1, 100, 'id_Oper', 0, 'INT', 'Код операции'),
    (20, 1, 100, 'DateLocal', 0, 'DATE', 'Дата ввода'),
    (21, 1, 100, 'OperTotalDelta', 0, 'FLOAT', 'Прибыль'),
    (40, 1, 1, 'Name', 0, 'STR', 'Название'),
    (41, 1, 1, 'Num', 0, 'STR', 'Номер'),
    (42, 1, 2, 'Name', 0, 'STR', 'Название'),
    (43, 1, 2, 'Bank', 0, 'STR', 'Банк'),
    (44, 1, 2, 'INN', 0, 'STR', 'ИНН'),
    (45, 1, 3, 'Name', 0, 'STR', 'Название'),
    (46, 1, 3, 'Addr', 0, 'STR', 'Адрес'),
    (47, 1, 4, 'Name', 0, 'STR', 'Название'),
    (48, 1, 5, 'Name', 0, 'STR', 'Название'),
    (49, 1, 5, 'Addr', 0, 'STR', 'Адрес'),
    (50, 1, 5, 'isOwn', 0, 'BIT', 'Свой'),
    (51, 1, 6, 'Name', 0, 'STR', 'Название'),
    (52, 1, 7, 'Name', 0, 'STR', 'Название'),
    (53, 1, 7, 'isJur', 0, 'BIT', 'Юридическое лицо'),
    (54, 1, 8, 'Name', 0, 'STR', 'Название'),
    (55, 1, 8, 'BarCode', 0, 'STR', 'Штрихкод'),
    (56, 1, 8, 'DocArt', 0, 'STR', 'Артикул'),
    (57, 1, 15, 'Name', 0, 'STR', 'Название'),
    (58, 1, 16, 'Name', 0, 'STR', 'Название'),
    (59, 1, 16, 'ShortName', 0, 'STR', 'Краткое название'),
    (60, 1, 17, 'FIO', 0, 'STR', 'ФИО'),
    (61, 1, 18, 'Name', 0, 'STR', 'Название'),
    (62, 1, 19, 'Name', 0, 'STR', 'Название'),
    (70, 1, 20, 'WareName', 0, 'STR', 'Товар'),
    (71, 1, 20, 'AmountOper', 0, 'FLOAT', 'Количество'),
    (72, 1, 20, 'PriceOper', 0, 'FLOAT', 'Цена'),
    (73, 1, 20, 'id_Goods', 0, 'INT', 'Код товара'),
    (80, 1, 21, 'BJName', 0, 'STR', 'Бюджет'),
    (81, 1, 21, 'ItemName', 0, 'STR', 'Статья'),
    (82, 1, 21, 'TreeName', 0, 'STR', 'Раздел');

-- The extra data of an operation as properties of the root, named from the business's dictionary.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15)
INSERT INTO FLT_Prop (id_Prop, id_univ, id_Obj, FieldName, NeedAlias, FieldType, FieldDescr)
SELECT 100 + i, 1, 100, 'Dig' || i, 1, 'FLOAT', 'Доп. данные|Число ' || i FROM n
UNION ALL SELECT 120 + i, 1, 100, 'Str' || i, 1, 'STR', 'Доп. данные|Строка ' || i FROM n
UNION ALL SELECT 140 + i, 1, 100, 'Date' || i, 1, 'DATE', 'Доп. данные|Дата ' || i FROM n;
