#pragma once

#include "platform/data/DisplayFormat.h"

#include <QString>

namespace ravel::test {

/// A number as a C locale shows it ("1,234.50") written with the display format's separators of this run,
/// so that a test of displayed numbers reads the same under the C and the Russian locale.
inline QString shown(QString number) {
    const DisplayFormat::Settings s = DisplayFormat::settings();
    for (QChar& c : number) {
        if (c == u'.')
            c = s.decimalSeparator;
        else if (c == u',')
            c = s.thousandSeparator;
    }
    return number;
}

} // namespace ravel::test
