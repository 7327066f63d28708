-- A history row kept a picture of the whole operation, every line in it: a save that changed one price of a
-- thousand lines wrote the other 999 again. The row now keeps the header, extra data and budget lines, and
-- a line's state before a change is kept only for the lines that change: in op_OperHistLine under the
-- version of the history row whose picture it belongs to. Line is NULL when the line did not exist before
-- that change. Rows written earlier keep their whole picture and are read as they are.
-- OperRecord::picture puts a version's whole picture back together.
--
-- The rows are written by triggers, so that no writer of lines can forget them: a line written while the
-- operation is at version v is part of the change that made v (writers raise the version before they write
-- lines). Nothing before the creation is kept (version 1, or an operation without history): deleting an
-- operation's history before its lines leaves nothing behind, and the operation's row takes the rest along.
--
-- The JSON lists op_OperWare's columns: a migration adding one recreates these triggers.

CREATE TABLE op_OperHistLine (
    id_Oper INTEGER NOT NULL,
    ver INTEGER NOT NULL,
    id_OperWare INTEGER NOT NULL,
    Line TEXT,
    PRIMARY KEY (id_Oper, ver, id_OperWare)
) WITHOUT ROWID;

CREATE TRIGGER tr_hist_op_OperWare_ins AFTER INSERT ON op_OperWare
WHEN (SELECT ver FROM op_Oper2 WHERE id_Oper = NEW.id_Oper) > 1
    AND EXISTS (SELECT 1 FROM op_OperHist WHERE id_Oper = NEW.id_Oper)
BEGIN
    INSERT OR IGNORE INTO op_OperHistLine (id_Oper, ver, id_OperWare, Line)
        SELECT NEW.id_Oper, ver, NEW.id_OperWare, NULL FROM op_Oper2 WHERE id_Oper = NEW.id_Oper;
END;

CREATE TRIGGER tr_hist_op_OperWare_upd AFTER UPDATE ON op_OperWare BEGIN
    INSERT OR IGNORE INTO op_OperHistLine (id_Oper, ver, id_OperWare, Line)
        SELECT OLD.id_Oper, ver, OLD.id_OperWare, json_object(
            'id_OperWare', OLD.id_OperWare, 'id_Oper', OLD.id_Oper, 'id_Goods', OLD.id_Goods,
            'id_Measure', OLD.id_Measure, 'RealKoef', OLD.RealKoef, 'AmountOper', OLD.AmountOper,
            'AmountOperBaseMS', OLD.AmountOperBaseMS, 'PriceOper_m4', OLD.PriceOper_m4,
            'SummSys_m4', OLD.SummSys_m4, 'PriceInv_m4', OLD.PriceInv_m4, 'id_Raw', OLD.id_Raw,
            'id_ExtRaw', OLD.id_ExtRaw, 'id_Service', OLD.id_Service)
        FROM op_Oper2 WHERE id_Oper = OLD.id_Oper AND ver > 1
            AND EXISTS (SELECT 1 FROM op_OperHist WHERE id_Oper = OLD.id_Oper);
    -- A line moved to another operation is new there.
    INSERT OR IGNORE INTO op_OperHistLine (id_Oper, ver, id_OperWare, Line)
        SELECT NEW.id_Oper, ver, NEW.id_OperWare, NULL FROM op_Oper2
        WHERE id_Oper = NEW.id_Oper AND NEW.id_Oper IS NOT OLD.id_Oper AND ver > 1
            AND EXISTS (SELECT 1 FROM op_OperHist WHERE id_Oper = NEW.id_Oper);
END;

CREATE TRIGGER tr_hist_op_OperWare_del AFTER DELETE ON op_OperWare
WHEN (SELECT ver FROM op_Oper2 WHERE id_Oper = OLD.id_Oper) > 1
    AND EXISTS (SELECT 1 FROM op_OperHist WHERE id_Oper = OLD.id_Oper)
BEGIN
    INSERT OR IGNORE INTO op_OperHistLine (id_Oper, ver, id_OperWare, Line)
        SELECT OLD.id_Oper, ver, OLD.id_OperWare, json_object(
            'id_OperWare', OLD.id_OperWare, 'id_Oper', OLD.id_Oper, 'id_Goods', OLD.id_Goods,
            'id_Measure', OLD.id_Measure, 'RealKoef', OLD.RealKoef, 'AmountOper', OLD.AmountOper,
            'AmountOperBaseMS', OLD.AmountOperBaseMS, 'PriceOper_m4', OLD.PriceOper_m4,
            'SummSys_m4', OLD.SummSys_m4, 'PriceInv_m4', OLD.PriceInv_m4, 'id_Raw', OLD.id_Raw,
            'id_ExtRaw', OLD.id_ExtRaw, 'id_Service', OLD.id_Service)
        FROM op_Oper2 WHERE id_Oper = OLD.id_Oper;
END;

CREATE TRIGGER tr_hist_op_Oper2_del AFTER DELETE ON op_Oper2 BEGIN
    DELETE FROM op_OperHistLine WHERE id_Oper = OLD.id_Oper;
END;
