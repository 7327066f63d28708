-- Budgets: the business a section or a line belongs to, through its budget, so that every method naming one
-- checks the right where the budget lies; the indexes the plan and fact of a budget read by.

CREATE VIEW v_BJ_TreeBsn AS
SELECT t.id_BJ_Tree, t.id_BJ_Obj, j.id_business
FROM BJ_Tree t JOIN BJ_Obj j ON j.id_BJ_Obj = t.id_BJ_Obj;

CREATE VIEW v_BJ_ItemBsn AS
SELECT i.id_BJ_Item, i.id_BJ_Tree, t.id_BJ_Obj, j.id_business
FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree JOIN BJ_Obj j ON j.id_BJ_Obj = t.id_BJ_Obj;

-- The operations linked to a budget in the order of the operations (read a page after the other), with
-- their lines, so that the links themselves are not read; a level of the tree in its order.
CREATE INDEX ix_BJ_OperRel_Obj ON BJ_OperRel (id_BJ_Obj, id_Oper, id_BJ_Item, NotUse);
CREATE INDEX ix_BJ_Tree_Obj_PID ON BJ_Tree (id_BJ_Obj, PID);

-- An account line reads its account's movements in the budget's period only, not all of them.
DROP INDEX ix_op_Oper2_Acc;
CREATE INDEX ix_op_Oper2_Acc ON op_Oper2 (id_Acc, DateCreate);
DROP INDEX ix_op_Oper2_AccExt;
CREATE INDEX ix_op_Oper2_AccExt ON op_Oper2 (id_Acc_Ext, DateCreate);

-- Function 101 deletes budgets; 104 changes their structure.
UPDATE Usr_Func SET FuncName = 'Удаление бюджетов' WHERE id_Func = 101;
UPDATE Usr_Func SET FuncName = 'Структура бюджетов' WHERE id_Func = 104;
