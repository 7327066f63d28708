/*
 * Rewrites a line edit's text in capitals as it changes and hands the capitals to a callback.
 */
#include "platform/ui/editors/UpperCaseFilter.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace ravel {

void connectUpperCaseFilter(QLineEdit* edit, QObject* context, std::function<void(const QString&)> changed) {
    QObject::connect(edit, &QLineEdit::textChanged, context,
                     [edit, changed = std::move(changed)](const QString& text) {
                         const QString upper = text.toUpper();
                         if (upper != text) {
                             // Unblocked, setText would emit textChanged again and changed would
                             // run twice; it also sends the cursor to the end, so the place is put
                             // back.
                             const QSignalBlocker block(edit);
                             const int at = edit->cursorPosition();
                             edit->setText(upper);
                             edit->setCursorPosition(at);
                         }
                         changed(upper);
                     });
}

} // namespace ravel
