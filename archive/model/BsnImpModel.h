#pragma once

#include "common/BsnCopyParts.h"
#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class ServerConnection;
}

/// Copying the catalogs of one business into another, without a window. The server makes the whole copy
/// in one transaction: either every chosen catalog is copied or nothing is written.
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

    Check check() const;
    /// Copies the parts (a group part counts only with its catalog); answers the number of objects created.
    /// Throws when the server refuses: then nothing was written.
    qint64 copy(int parts) const;
    /// Elapsed milliseconds as minutes and seconds ("07:05"), with hours in front from one hour on.
    static QString elapsedText(qint64 ms);

private:
    ravel::ServerConnection& m_server;
};
