-- The next number of a new document is the greatest counted number of its kind in its business plus one:
-- this index answers it by one seek instead of reading every number of the kind. Its condition is the
-- reading's own, digit for digit (DocStore's CountedNumberDigits is the 18).
CREATE INDEX ix_Doc_Doc_Bsn_Type_Count ON Doc_Doc (id_business, DocType, CAST(Doc_Num AS INTEGER))
    WHERE Doc_Num <> '' AND Doc_Num NOT GLOB '*[^0-9]*' AND length(Doc_Num) <= 18;
