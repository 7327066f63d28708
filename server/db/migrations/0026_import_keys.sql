-- An import asks, for every operation of a file, whether the sender's number was imported before; without
-- a replicator that lookup had no index and read every operation, which made an import of n operations
-- cost n times the table.
CREATE INDEX ix_op_Oper2_LC ON op_Oper2 (id_LC_Oper) WHERE id_LC_Oper IS NOT NULL;
