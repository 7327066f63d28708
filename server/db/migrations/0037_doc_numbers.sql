-- A new document's number is checked against the numbers of its kind in its business, and the next one is
-- the greatest of them plus one: both read this index alone.
CREATE INDEX ix_Doc_Doc_Bsn_Type_Num ON Doc_Doc (id_business, DocType, Doc_Num);
