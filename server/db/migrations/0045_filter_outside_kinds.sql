-- A universe object whose values are chosen from a catalog names it by the main window's code of object
-- choice (common/OutsideKinds.h), which 0005 had confused with the kinds of the object pickers: a
-- counterparty's condition opened the wares. Currencies, users and distributions keep none: the filter's
-- own list offers them without a business.
UPDATE FLT_Obj SET ExtID = {outside Account} WHERE id_univ = 1 AND ID_Rel IN (3, 4);
UPDATE FLT_Obj SET ExtID = {outside Warehouse} WHERE id_univ = 1 AND ID_Rel IN (5, 6);
UPDATE FLT_Obj SET ExtID = {outside Manufacture} WHERE id_univ = 1 AND ID_Rel IN (7, 8);
UPDATE FLT_Obj SET ExtID = {outside Counterparty} WHERE id_univ = 1 AND ID_Rel = 9;
UPDATE FLT_Obj SET ExtID = {outside CounterpartyGroup} WHERE id_univ = 1 AND ID_Rel = 10;
UPDATE FLT_Obj SET ExtID = {outside Representative} WHERE id_univ = 1 AND ID_Rel = 11;
UPDATE FLT_Obj SET ExtID = {outside Ware} WHERE id_univ = 1 AND ID_Rel = 12;
UPDATE FLT_Obj SET ExtID = {outside WareCategory} WHERE id_univ = 1 AND ID_Rel = 13;
