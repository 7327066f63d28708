-- Goods movement reads the operations of one warehouse (either side of a transfer) up to a day, by kind:
-- receipts, sales and transfers apart from reservations. The plain warehouse indexes are their prefixes.
DROP INDEX ix_op_Oper2_WH;
DROP INDEX ix_op_Oper2_WHExt;
CREATE INDEX ix_op_Oper2_WH_Vid_Date ON op_Oper2 (id_Warehouse, OperVid, DateCreate);
CREATE INDEX ix_op_Oper2_WHExt_Vid_Date ON op_Oper2 (id_Warehouse_Ext, OperVid, DateCreate);

-- The operations of one ware over a period, under the movement reports.
CREATE INDEX ix_op_ArcLine_Goods_Date ON op_ArcLine (id_Goods, DateCreate);
