-- An operation's version (and the session that holds it) is no part of its archive rows: raising it on
-- every write must not rebuild every kept line of the operation. The rows are rebuilt when any other
-- column changes, as before.

DROP TRIGGER tr_keep_op_Oper2_upd;
CREATE TRIGGER tr_keep_op_Oper2_upd AFTER UPDATE OF
    id_Oper, id_business, OperVid, OperTypeIn, Correct, DateCreate, DateLocal, RealDataCreate, id_UserCreator,
    Id_CurrencyOper, PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, Id_CurrencyInv, RateInv,
    RateMain, id_Acc, id_Acc_Ext, id_Warehouse, id_Warehouse_Ext, id_Manufact, id_Manufact_Ext, id_Repr,
    id_Repr_Ex, id_ContrAgent, Koeff, id_FormalDistrib, id_FuncDistrib, id_OperParent, id_DocType,
    Imp_PayBasic, AccInv_PayAssignment, Contract, OpComment, VatIn, AutoGen, OperState, CheckDate,
    id_UserChecker, Deleted, DateDeleted, id_UserDeleted, HidedOper, id_OperEdit, id_Replicator, id_LC_Oper,
    id_old_Oper, id_Arc, OrdNum
ON op_Oper2 BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper IN (OLD.id_Oper, NEW.id_Oper);
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = NEW.id_Oper;
    UPDATE op_ArcLine SET HasChild =
        (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = op_ArcLine.id_Oper AND ch.Deleted = 0)
    WHERE id_Oper IN (OLD.id_OperParent, NEW.id_OperParent);
END;
