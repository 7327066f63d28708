-- A writer that creates many operations at once (the operation import) pauses the per-row rebuild of the
-- kept archive rows and writes them for its whole set in one statement each (KeptRowsPause): the views read
-- once per set instead of once per header, line and extra value, and an operation's row without lines is
-- not written only to be removed by its first line. The pause is the row of op_KeepPause, inserted and
-- deleted inside the writer's own transaction, so that no other connection ever sees it; only the insert
-- triggers test it, and a pausing writer only inserts.

CREATE TABLE op_KeepPause (id INTEGER PRIMARY KEY);

DROP TRIGGER tr_keep_op_Oper2_ins;
CREATE TRIGGER tr_keep_op_Oper2_ins AFTER INSERT ON op_Oper2
WHEN NOT EXISTS (SELECT 1 FROM op_KeepPause)
BEGIN
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper = NEW.id_Oper;
    UPDATE op_ArcLine SET HasChild =
        (SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = op_ArcLine.id_Oper AND ch.Deleted = 0)
    WHERE id_Oper = NEW.id_OperParent;
END;

DROP TRIGGER tr_keep_op_OperWare_ins;
CREATE TRIGGER tr_keep_op_OperWare_ins AFTER INSERT ON op_OperWare
WHEN NOT EXISTS (SELECT 1 FROM op_KeepPause)
BEGIN
    DELETE FROM op_ArcLine WHERE id_Oper = NEW.id_Oper AND id_OperWare IS NULL
        AND EXISTS (SELECT 1 FROM op_Oper2 o
                    WHERE o.id_Oper = NEW.id_Oper AND o.OperVid IN (1, 3, 101, 103, 201));
    INSERT INTO op_ArcLine SELECT * FROM v_ArcLine
        WHERE id_Oper = NEW.id_Oper AND id_OperWare = NEW.id_OperWare;
END;

DROP TRIGGER tr_keep_op_OperExtData_ins;
CREATE TRIGGER tr_keep_op_OperExtData_ins AFTER INSERT ON op_OperExtData
WHEN NOT EXISTS (SELECT 1 FROM op_KeepPause)
BEGIN
    INSERT OR REPLACE INTO op_OperExtRow SELECT * FROM v_OperExt WHERE id_Oper = NEW.id_Oper;
END;
