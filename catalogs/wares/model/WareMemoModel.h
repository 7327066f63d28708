#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DataModule;

/// The bulk creation of wares: one ware per line of names, all in one category and measure, in one server
/// transaction.
class WareMemoModel {
public:
    explicit WareMemoModel(DataModule& session) : m_session(session) {}

    /// The name of a category, none when the server gives none.
    std::optional<QString> categoryName(qint64 category) const;
    /// Creates a ware of each name (blank lines and names the category already holds are left out; the node
    /// of unverified wares is no category); progress is told the line and the count before each line.
    /// False, with nothing stored, when the server refused a ware; an error that stops the run reaches the
    /// caller, nothing stored either. firstId is the first ware created, -1 when none.
    bool create(qint64 category, qint64 measure, const QStringList& names,
                const std::function<void(int line, int count)>& progress, qint64& firstId) const;

private:
    DataModule& m_session;
};
