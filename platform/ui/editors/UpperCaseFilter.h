#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QObject;

namespace ravel {

/// A name filter's field whose typed letters become capitals: the field shows the text in capitals with
/// the cursor where it was, and changed gets the capitals once per change (while context lives).
void connectUpperCaseFilter(QLineEdit* edit, QObject* context, std::function<void(const QString&)> changed);

} // namespace ravel
