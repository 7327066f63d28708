-- The kept archive rows of a ware line depend on its header and on the line alone: a written line rebuilds
-- only its own rows (one or two sides) instead of every row of its operation, which made a new operation of
-- n lines cost n^2 and one changed price rewrite all of them. What depends on the operation's whole set of
-- lines is its row without lines (a kind with lines shows one only while it has none): the first line
-- removes it, the last one gone brings it back.

DROP INDEX ix_op_ArcLine_Oper;
CREATE INDEX ix_op_ArcLine_OperLine ON op_ArcLine (id_Oper, id_OperWare);

DROP TRIGGER tr_keep_op_OperWare_ins;
DROP TRIGGER tr_keep_op_OperWare_upd;
DROP TRIGGER tr_keep_op_OperWare_del;

CREATE TRIGGER tr_keep_op_OperWare_ins AFTER INSERT ON op_OperWare BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = NEW.id_Oper AND id_OperWare IS NULL
        AND EXISTS (SELECT 1 FROM op_Oper2 o
                    WHERE o.id_Oper = NEW.id_Oper AND o.OperVid IN (1, 3, 101, 103, 201));
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine
        WHERE id_Oper = NEW.id_Oper AND id_OperWare = NEW.id_OperWare;
END;

CREATE TRIGGER tr_keep_op_OperWare_upd AFTER UPDATE ON op_OperWare BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = OLD.id_Oper AND id_OperWare = OLD.id_OperWare;
    DELETE FROM op_ArcLine WHERE id_Oper = NEW.id_Oper AND id_OperWare IS NULL
        AND EXISTS (SELECT 1 FROM op_Oper2 o
                    WHERE o.id_Oper = NEW.id_Oper AND o.OperVid IN (1, 3, 101, 103, 201));
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine
        WHERE id_Oper = NEW.id_Oper AND id_OperWare = NEW.id_OperWare;
    -- A line moved away may leave its operation without lines. The guard yields the id or Null, so that
    -- the view is read for that operation alone and only when the row is due.
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = (
        SELECT OLD.id_Oper WHERE OLD.id_Oper IS NOT NEW.id_Oper
            AND NOT EXISTS (SELECT 1 FROM op_OperWare w WHERE w.id_Oper = OLD.id_Oper)
            AND NOT EXISTS (SELECT 1 FROM op_ArcLine k
                            WHERE k.id_Oper = OLD.id_Oper AND k.id_OperWare IS NULL));
END;

CREATE TRIGGER tr_keep_op_OperWare_del AFTER DELETE ON op_OperWare BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = OLD.id_Oper AND id_OperWare = OLD.id_OperWare;
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = (
        SELECT OLD.id_Oper WHERE NOT EXISTS (SELECT 1 FROM op_OperWare w WHERE w.id_Oper = OLD.id_Oper)
            AND NOT EXISTS (SELECT 1 FROM op_ArcLine k
                            WHERE k.id_Oper = OLD.id_Oper AND k.id_OperWare IS NULL));
END;
