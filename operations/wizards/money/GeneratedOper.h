#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

/// An operation a wizard writes from its own values alone: no editor, no extra data, no budget lines.
/// What it leaves unset goes as Null, and the rest as every generated operation has it (rate 0, no
/// distributions, settlement nature, state 0, the logged-in user as creator, VAT included, not generated
/// by auto-posting).
struct GeneratedOper {
    int kind = 0;
    ravel::Value business;
    bool typeIn = false;
    ravel::Value currency;
    ravel::Value price;
    ravel::Value repr;
    ravel::Value acc;
    ravel::Value accExt;
    ravel::Value warehouse;
    ravel::Value warehouseExt;
    ravel::Value manufact;
    ravel::Value currencyInv;
    QString comment;

    /// The 76 arguments of "OP_OperAdd_v2".
    QVector<ravel::Value> args() const;
    /// Stores it and answers its id; a refusal raises an error with the server's reason.
    qint64 add() const;
};

/// Visas a generated operation at once with the logged-in user as its author; the answer is the server's
/// (1: visaed).
qint64 VisaGenerated(qint64 id);
