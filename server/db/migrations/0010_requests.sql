-- Server infrastructure: the answers of keyed writes, so that a write retried after a lost answer is
-- answered again instead of applied twice. Rows older than a day are pruned by the writes themselves.

CREATE TABLE srv_Request (
    id_User {int} NOT NULL,
    RetryKey {blob} NOT NULL,
    Digest {blob} NOT NULL,
    Created {dt} NOT NULL,
    Answer {blob} NOT NULL,
    PRIMARY KEY (id_User, RetryKey)
);
CREATE INDEX ix_srv_Request_Created ON srv_Request (Created);
