-- Core: users, groups, rights, businesses, currencies, operating days.

CREATE TABLE Usr_User (
    id_User {id},
    LastName {t(50)},
    FirstName {t(50)},
    MiddleName {t(50)},
    Login {t(20)},
    LoginKey {key} UNIQUE,
    PwdHash {blob},
    PwdSalt {blob},
    PwdIter {int},
    Disabled {bool},
    Deleted {bool},
    PspSeries {t(10)},
    PspNumber {t(10)},
    PspPlace {t(255)},
    PspAddr {t(255)},
    AddrReal {t(255)},
    Phones {t(255)},
    Emails {t(255)},
    OrgPost {t(255)},
    PspDate {dt},
    isRelp {bool},
    isPPP {bool},
    id_UADM {bool},
    id_Main {int},
    ver {ver}
);

CREATE TABLE Usr_Group (
    id_Group {id},
    Name {t(50)},
    NameKey {key},
    Disabled {bool},
    isAdmin {bool},
    id_Main {int},
    ver {ver}
);

CREATE TABLE Usr_UserGroup (
    id_User {fk Usr_User} NOT NULL,
    id_Group {fk Usr_Group} NOT NULL,
    PRIMARY KEY (id_User, id_Group)
);
CREATE INDEX ix_Usr_UserGroup_Group ON Usr_UserGroup (id_Group);

CREATE TABLE Usr_Func (
    id_Func {int} PRIMARY KEY,
    FuncName {t(255)}
);

-- id_Business -1 is a grant without a business, so it carries no foreign key.
CREATE TABLE Usr_GroupRight (
    id_Group {fk Usr_Group} NOT NULL,
    id_Business {int} NOT NULL,
    id_Func {fk Usr_Func} NOT NULL,
    PRIMARY KEY (id_Group, id_Business, id_Func)
);
CREATE INDEX ix_Usr_GroupRight_Bsn_Func ON Usr_GroupRight (id_Business, id_Func);

CREATE TABLE Crn_URL (
    Id_URL {id},
    Name {t(255)},
    URL {t(255)},
    UseTable {int},
    ColName {int},
    ColISO {int},
    ColCode {int},
    ColRate {int},
    ColPieces {int}
);

-- Bsn_Business and Crn_Currency refer to each other; PostgreSQL needs the second reference added by ALTER.
CREATE TABLE Bsn_Business (
    id_business {id},
    Name {t(50)},
    NameKey {key},
    ShortName {t(5)},
    Num {t(5)},
    Id_Currency {fk Crn_Currency},
    Disabled {bool},
    ID_Main {int},
    ver {ver}
);

CREATE TABLE Crn_Currency (
    Id_Currency {id},
    id_Bsn {fk Bsn_Business},
    Name {t(30)},
    ShortName {t(10)},
    ISOCode {t(3)},
    NumberCode {t(3)},
    FastAccess {bool},
    AvForPay {bool},
    Base {bool},
    Value {int} NOT NULL DEFAULT 1 CHECK (Value >= 1),
    Rate {f},
    Id_URL {fk Crn_URL},
    DocCurPartName {t(50)},
    ID_Main {int},
    ver {ver}
);
CREATE INDEX ix_Crn_Currency_Bsn ON Crn_Currency (id_Bsn);

CREATE TABLE Crn_Rate (
    id_Rate {id},
    Id_Currency {fk Crn_Currency} NOT NULL,
    id_business {fk Bsn_Business},
    DateAssign {dt},
    Rate {f},
    Value {int},
    id_User {fk Usr_User},
    UNIQUE (Id_Currency, id_business, DateAssign)
);

CREATE TABLE DD_Day (
    id_business {fk Bsn_Business} NOT NULL,
    DayDate {dt} NOT NULL,
    State {int},
    DateOpen {dt},
    DateClose {dt},
    id_UserOpen {fk Usr_User},
    id_UserClose {fk Usr_User},
    PRIMARY KEY (id_business, DayDate)
);
-- At most one open day per business.
CREATE UNIQUE INDEX ux_DD_Day_Open ON DD_Day (id_business) WHERE State = 1;

CREATE VIEW v_UserName AS
SELECT id_User,
       TRIM(COALESCE(LastName, '') || ' ' || COALESCE(FirstName, '') || ' ' || COALESCE(MiddleName, '')) AS FIO
FROM Usr_User;

-- A user sees a business when he holds any function in it; an administrator holds them all.
CREATE VIEW v_UserBsn AS
SELECT u.id_User, b.id_business
FROM Usr_User u
CROSS JOIN Bsn_Business b
WHERE u.Disabled = 0 AND u.Deleted = 0
  AND (u.id_UADM = 1
       OR EXISTS (SELECT 1
                  FROM Usr_UserGroup ug
                  JOIN Usr_Group g ON g.id_Group = ug.id_Group
                  WHERE ug.id_User = u.id_User AND g.Disabled = 0
                    AND (g.isAdmin = 1
                         OR EXISTS (SELECT 1 FROM Usr_GroupRight r
                                    WHERE r.id_Group = g.id_Group AND r.id_Business = b.id_business))));

INSERT INTO Usr_Func (id_Func, FuncName) VALUES
    (-13, 'Администрирование'),
    (1, 'Складские операции'),
    (2, 'Финансовые операции'),
    (3, 'Работа с контрагентами'),
    (4, 'Взаимозачетные операции'),
    (5, 'Визирование данных каталога'),
    (6, 'Счета и склады'),
    (7, 'Просмотр архива операций'),
    (9, 'Валюты и курсы'),
    (10, 'Товары и архивация'),
    (11, 'Ввод остатков'),
    (12, 'Закрытие периода'),
    (13, 'Пользователи, группы и права'),
    (14, 'Репликаторы'),
    (15, 'Баланс'),
    (16, 'Визирование финансовых операций'),
    (17, 'Визирование приходных складских операций'),
    (18, 'Визирование расходных складских операций'),
    (19, 'Визирование взаимозачетных операций'),
    (20, 'Визирование операций по контрагентам'),
    (21, 'Переоценка'),
    (22, 'Визирование ввода складских остатков'),
    (23, 'Визирование ввода финансовых остатков'),
    (25, 'Резервирование'),
    (26, 'Документы'),
    (100, 'Создание бюджетов'),
    (101, 'Закрытие бюджетов'),
    (102, 'Редактирование бюджетов'),
    (103, 'Коррекция строк бюджета'),
    (104, 'Строки бюджета'),
    (110, 'Бюджеты'),
    (1001, 'Себестоимость'),
    (1002, 'Сравнение себестоимости'),
    (2001, 'Карточка счета'),
    (2002, 'Взаиморасчеты с контрагентами'),
    (2003, 'Отчеты по отгрузкам и остаткам'),
    (2004, 'Среднемесячные несырьевые затраты'),
    (2005, 'Отчет по Ворсе'),
    (2006, 'Результат по контрагентам'),
    (2007, 'Результат по товарам и группам'),
    (2008, 'Автопроводки'),
    (2009, 'Генерация операций'),
    (2010, 'Движение по складу'),
    (5000, 'Начисление процентов');
