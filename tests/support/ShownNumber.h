#pragma once

#include "platform/data/DisplayFormat.h"

#include <QString>

namespace ravel::test {

/// A number written with a point for the decimals and "," or a blank between thousands ("1,234.50",
/// "1 234.50"), as the client shows it: a decimal comma and no-break spaces between thousands. It keeps a
/// test's expected texts readable where the marks are hard to tell from their neighbours.
inline QString shown(QString number) {
    for (QChar& c : number) {
        if (c == u'.')
            c = DisplayFormat::DecimalMark;
        else if (c == u',' || c == u' ')
            c = DisplayFormat::GroupMark;
    }
    return number;
}

} // namespace ravel::test
