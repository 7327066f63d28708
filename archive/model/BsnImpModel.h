#pragma once

#include "common/BsnCopyParts.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>
#include <functional>

namespace ravel {
class ServerConnection;
}

/// Copying the catalogs of one business into another, without a window. The copy runs pass by pass (accounts,
/// warehouses, counterparties with their representatives, wares, manufactures), a pass with groups group by
/// group and the wares measures first, then category by category, each step one call told to the progress;
/// all steps stand in one server transaction: either every chosen catalog is copied or nothing is written.
class BsnImpModel {
public:
    /// The catalogs a copy takes.
    using Part = ravel::bsncopy::Part;
    using enum ravel::bsncopy::Part;
    /// Why a copy cannot start; the window shows each its own way.
    enum class Check { Ready, NoTarget, NoSource, SameBusiness };

    struct Business {
        ravel::Value id;
        QString name;
    };

    explicit BsnImpModel(ravel::ServerConnection& server) : m_server(server) {}

    Business target;
    Business source;

    /// The step about to run: its caption, its place (0-based) among count steps of its pass; count 0 for a
    /// step whose length is not known (the reading of the category tree).
    using Progress = std::function<void(const QString& text, int position, int count)>;

    Check check() const;
    /// Copies the parts (a group part counts only with its catalog); answers the number of objects created.
    /// Throws when the server refuses: then nothing was written.
    qint64 copy(int parts, const Progress& progress = {}) const;
    /// Elapsed milliseconds as minutes and seconds ("07:05"), with hours in front from one hour on.
    static QString elapsedText(qint64 ms);

private:
    struct Category {
        ravel::Value id;
        QString name;
    };
    /// One step: the parts and the scope of "Bsn_CopyCatalogs"; answers what it created.
    qint64 step(int parts, const ravel::Value& scope) const;
    /// The source's groups of a catalog, read through its group list.
    QVector<ravel::Value> sourceGroups(const QString& provider, const QString& idField) const;
    /// The source's live categories, each before its subcategories.
    QVector<Category> sourceCategories() const;

    ravel::ServerConnection& m_server;
};
