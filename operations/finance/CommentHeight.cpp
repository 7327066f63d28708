/*
 * Ties a splitter's first pane to a stored height through an event filter, and lives as long as
 * the splitter, its parent.
 */
#include "operations/finance/CommentHeight.h"

#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"

#include <QEvent>
#include <QSplitter>

using namespace ravel;

const QString CommentHeight::ValueName = QStringLiteral("GroupBox4Height5");

CommentHeight::CommentHeight(QSplitter* split, const QWidget* frame) : QObject(split), m_split(split) {
    const QWidget* owner = frame->parentWidget();
    if (!owner)
        return;
    m_key = RegKeyPath() + QLatin1Char('\\') + QString::fromLatin1(frame->metaObject()->className()) +
            QString::fromLatin1(owner->window()->metaObject()->className());
    split->installEventFilter(this);
}

bool CommentHeight::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_split)
        return false;
    // Later shows, such as a return to the tab, keep the height the user dragged. The same flag
    // stops a Hide before the first Show from storing a size never laid out.
    if (event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        Value height;
        ReadRegVariant(height, m_key, ValueName);
        if (!height.isNull())
            RestorePaneSize(m_split, 0, height.toInt());
    } else if (event->type() == QEvent::Hide && m_shown && !m_split->sizes().isEmpty()) {
        WriteRegVariant(Value(qint64(m_split->sizes().first())), m_key, ValueName);
    }
    return false;
}
