#pragma once

#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

namespace ravel {
class ClientDataSet;
}

/// How printing writes dates in words: the template engine's and core's rules, handed to the models.
struct DocDateWords {
    /// The format of a date in words on every document: "05 марта 2026 г.".
    static inline const QString Format = QStringLiteral("dd mmmm yyyy г.");
    std::function<QString(const QString& format, const ravel::Value& date)> formatDate;
    std::function<QString(const QDate& date)> dayName;
};

/// A marker a document computes, filled before the header's fields.
struct DocMarker {
    QString marker;
    ravel::Value value;
    bool fitRow = false; // the row grows to the wrapped text
};

/// What filling a document's template needs: its computed markers, the header row, the lines and the
/// marker of their template row.
struct DocPrintData {
    QString templateName;
    QVector<DocMarker> markers;
    const ravel::ClientDataSet* header = nullptr;
    ravel::ClientDataSet* lines = nullptr; // nullptr: no lines
    QString linesMarker;
    bool linesFit = false; // the line rows grow to texts over ten characters with a margin
};
