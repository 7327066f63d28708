-- An imported bank payment is matched against the stored ones by account, moment and sum before its
-- document number: with the sum in the index a statement of many payments a day on one account finds its
-- twin at once instead of reading every payment of that day.

DROP INDEX IF EXISTS ix_op_Oper2_Acc_Date;
CREATE INDEX ix_op_Oper2_Acc_Date_Sum ON op_Oper2 (id_Acc, DateCreate, PriceOper_m4);
