#pragma once

#include "platform/data/Value.h"

#include <QString>

/// An amount split as the cash documents print it: its roubles and its kopecks, rounded to the kopeck with
/// the carry (0.996 is one rouble and no kopecks).
struct DocMoney {
    qint64 whole = 0;
    int hundredths = 0;
    static DocMoney of(const ravel::Value& amount);
    /// "1 234 руб. 56 коп.": the whole part grouped by thousands, the currency name, ". " and the two-digit
    /// hundredths with the part name, every blank a no-break space.
    QString inFigures(const QString& currency, const QString& part) const;
    /// The whole part as figures are shown, grouped by thousands with no-break spaces: "1 234".
    QString wholeText() const;
    /// The whole part in words, the currency name, the two-digit hundredths and the part name.
    QString inWords(const QString& currency, const QString& part) const;
    QString hundredthsText() const;
    /// A currency's name followed by the point the figures put after it, one point when it ends with
    /// its own ("руб." stays "руб.", "руб" becomes "руб.").
    static QString withPoint(const QString& name);
};
