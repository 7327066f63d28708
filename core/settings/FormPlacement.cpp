#include "core/settings/FormPlacement.h"

#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/ScreenFit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

using ravel::RegistryKey;
using ravel::RegValueType;
using ravel::Value;

namespace {

const QString kWindowState = QStringLiteral("WindowState");
const QString kTop = QStringLiteral("Top");
const QString kLeft = QStringLiteral("Left");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");
const QString kSplitterSuffix = QStringLiteral("_Val2");
constexpr int kStoredStrings = 9;
constexpr int kComboHistory = 10;

// An MDI child's bounds belong to its sub-window.
QWidget* placedWidget(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

QString shortClassName(const QObject* o) {
    const QString name = QString::fromLatin1(o->metaObject()->className());
    const int at = name.lastIndexOf(QLatin1String("::"));
    return at < 0 ? name : name.mid(at + 2);
}

} // namespace

void SaveFormPlacement(QWidget* form, const QString& keyPath) {
    QWidget* w = placedWidget(form);
    RegistryKey key(keyPath, true);
    const Qt::WindowStates s = w->windowState();
    // A window minimised from maximised comes back maximised; its bounds are then the maximised ones.
    const int state = s.testFlag(Qt::WindowMaximized) ? 2 : s.testFlag(Qt::WindowMinimized) ? 1 : 0;
    key.writeInteger(kWindowState, state);
    // A minimised sub-window's bounds are its title bar's: the bounds it had before stay kept.
    if (state != 2 && (state != 1 || w->isWindow())) {
        const QRect g = w->geometry();
        key.writeInteger(kTop, g.top());
        key.writeInteger(kLeft, g.left());
        key.writeInteger(kHeight, g.height());
        key.writeInteger(kWidth, g.width());
    }
    key.closeKey();
}

void LoadFormPlacement(QWidget* form, const QString& keyPath) {
    QWidget* w = placedWidget(form);
    RegistryKey key;
    if (!key.openKey(keyPath, false))
        return;
    QRect g = w->geometry();
    if (key.valueExists(kTop))
        g.moveTop(static_cast<int>(key.readInteger(kTop)));
    if (key.valueExists(kLeft))
        g.moveLeft(static_cast<int>(key.readInteger(kLeft)));
    if (key.valueExists(kHeight))
        g.setHeight(static_cast<int>(key.readInteger(kHeight)));
    if (key.valueExists(kWidth))
        g.setWidth(static_cast<int>(key.readInteger(kWidth)));
    PlaceWindow(w, g);
    if (key.valueExists(kWindowState)) {
        // A window kept minimised opens at its normal size: opened minimised, the command that opened it
        // would seem to do nothing.
        switch (key.readInteger(kWindowState)) {
        case 2:
            w->setWindowState(Qt::WindowMaximized);
            break;
        default:
            w->setWindowState(Qt::WindowNoState);
            break;
        }
    }
}

void LoadDialogPlacement(QWidget* dialog, const QString& keyPath) {
    LoadFormPlacement(dialog, keyPath);
    QWidget* parent = dialog->parentWidget();
    const QWidget* owner = parent ? parent->window() : nullptr;
    if (!owner || owner == dialog || !owner->isVisible() || dialog->windowState() != Qt::WindowNoState)
        return;
    const QRect anchor = owner->frameGeometry();
    const QRect area = ravel::ScreenFit::areaFor(dialog, anchor);
    dialog->move(ravel::ScreenFit::centred(dialog->frameGeometry(), anchor, area).topLeft());
}

bool PlaceWindow(QWidget* window, const QRect& bounds) {
    QWidget* w = placedWidget(window);
    // Kept bounds are the client area's: the title bar above it must stay on the screen too, or the window
    // cannot be moved.
    const QRect area = ravel::ScreenFit::areaFor(w, bounds) - ravel::ScreenFit::frameMargins(w);
    // Bounds kept from another screen, a collapsed window or a mistyped value would hide the window or
    // leave it unusable; the placement it has is the better choice.
    if (!ravel::ScreenFit::fits(bounds, area))
        return false;
    w->setGeometry(ravel::ScreenFit::clamped(bounds, area));
    return true;
}

QWidget* SplitterControl(QSplitter* splitter, int pane) {
    if (!splitter || pane < 0 || pane >= splitter->count())
        return nullptr;
    QWidget* w = splitter->widget(pane);
    // A hidden pane has no size worth keeping, and a disabled one is not the user's to resize.
    if (!w || w->isHidden() || !w->isEnabled())
        return nullptr;
    return w;
}

void SaveSplitter(QSplitter* splitter, const QString& keyPath, int pane) {
    try {
        QWidget* w = SplitterControl(splitter, pane);
        if (!w)
            return;
        RegistryKey key(keyPath, true);
        // sizes() run along the orientation: heights of a vertical splitter, widths of a horizontal one.
        key.writeInteger(splitter->objectName() + kSplitterSuffix, splitter->sizes().at(pane));
        key.closeKey();
    } catch (const std::exception&) {
    }
}

void LoadSplitter(QSplitter* splitter, const QString& keyPath, int pane) {
    try {
        if (!SplitterControl(splitter, pane))
            return;
        RegistryKey key;
        const QString name = splitter->objectName() + kSplitterSuffix;
        if (!key.openKey(keyPath, false) || !key.valueExists(name))
            return;
        RestorePaneSize(splitter, pane, key.readInteger(name));
    } catch (const std::exception&) {
    }
}

namespace {

// Sizes a pane once its splitter has the size it is shown with: before that the splitter reads sizes as
// shares of a size it does not have yet.
class PaneSizeRestorer : public QObject {
public:
    // Not the splitter's child: a splitter takes every child for a pane of its own.
    PaneSizeRestorer(QSplitter* splitter, int pane, int wanted, int fallback, bool halfAtMost)
        : QObject(QCoreApplication::instance()), m_splitter(splitter), m_key(splitter), m_pane(pane),
          m_wanted(wanted), m_fallback(fallback), m_halfAtMost(halfAtMost) {
        splitter->installEventFilter(this);
        connect(splitter, &QObject::destroyed, this, &QObject::deleteLater);
        waiting().insert(m_key, this);
    }
    ~PaneSizeRestorer() override {
        if (m_splitter)
            m_splitter->removeEventFilter(this);
        if (waiting().value(m_key) == this)
            waiting().remove(m_key);
    }

    // The restorer still waiting for the splitter, if any.
    static PaneSizeRestorer* pending(const QSplitter* splitter) { return waiting().value(splitter); }

    // False when the splitter has no size to go by yet.
    bool apply() {
        if (!m_splitter || !m_splitter->isVisible())
            return false;
        const QList<int> sizes = m_splitter->sizes();
        int total = 0;
        for (int s : sizes)
            total += s;
        if (total <= 0 || m_pane >= sizes.size())
            return false;
        for (const int candidate : {m_wanted, m_fallback}) {
            const QList<int> next = resized(sizes, m_halfAtMost ? std::min(candidate, total / 2) : candidate);
            if (!next.isEmpty()) {
                m_splitter->setSizes(next);
                break;
            }
        }
        return true;
    }

    // The splitter lays its panes out while it handles the event: they are measured after it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_key && !m_queued &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_queued = false;
                    if (apply())
                        deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // The sizes with the pane at wanted: the nearest shown pane after it (before it, for the last one)
    // gives or takes the difference. Empty when either would end below MinPaneSize.
    QList<int> resized(QList<int> sizes, int wanted) const {
        if (wanted < MinPaneSize)
            return {};
        int other = -1;
        for (int i = m_pane + 1; i < sizes.size() && other < 0; ++i)
            other = sizes[i] > 0 ? i : -1;
        for (int i = m_pane - 1; i >= 0 && other < 0; --i)
            other = sizes[i] > 0 ? i : -1;
        if (other < 0)
            return {};
        sizes[other] -= wanted - sizes[m_pane];
        sizes[m_pane] = wanted;
        return sizes[other] < MinPaneSize ? QList<int>() : sizes;
    }

    static QHash<const QObject*, PaneSizeRestorer*>& waiting() {
        static QHash<const QObject*, PaneSizeRestorer*> restorers;
        return restorers;
    }

    QPointer<QSplitter> m_splitter;
    // Compared with while the splitter is being destroyed, when it is no longer a splitter.
    const QObject* m_key;
    int m_pane;
    int m_wanted;
    int m_fallback;
    bool m_halfAtMost;
    bool m_queued = false;
};

void restorePane(QSplitter* splitter, int pane, qint64 wanted, int fallback, bool halfAtMost) {
    if (!splitter || pane < 0 || pane >= splitter->count())
        return;
    const int size = static_cast<int>(qBound(qint64(0), wanted, qint64(1) << 20));
    if (size < MinPaneSize && fallback <= 0)
        return;
    delete PaneSizeRestorer::pending(splitter);
    auto* restorer = new PaneSizeRestorer(splitter, pane, size, fallback, halfAtMost);
    if (restorer->apply())
        delete restorer;
}

} // namespace

void RestorePaneSize(QSplitter* splitter, int pane, qint64 wanted, int fallback) {
    restorePane(splitter, pane, wanted, fallback, false);
}

void RestoreSharedPaneSize(QSplitter* splitter, int pane, qint64 wanted, int fallback) {
    restorePane(splitter, pane, wanted, fallback, true);
}

void SaveMenuChecks(QMenu* menu, const QString& keyPath) {
    RegistryKey key(keyPath, true);
    for (QAction* a : menu->actions()) {
        if (!a->objectName().isEmpty())
            key.writeBool(a->objectName(), a->isChecked());
    }
    key.closeKey();
}

void LoadMenuChecks(QMenu* menu, const QString& keyPath) {
    RegistryKey key(keyPath, true);
    for (QAction* a : menu->actions()) {
        if (!a->objectName().isEmpty() && key.valueExists(a->objectName()))
            a->setChecked(key.readBool(a->objectName()));
    }
}

void SaveStrings(RegistryKey& key, const QStringList& strings, const QString& prefix) {
    for (int i = 0; i < strings.size(); ++i)
        key.writeString(prefix + QString::number(i), strings.at(i));
}

void LoadStrings(RegistryKey& key, QStringList& strings, const QString& prefix) {
    for (int i = 0; i < kStoredStrings; ++i) {
        const QString name = prefix + QString::number(i);
        if (!key.valueExists(name))
            break;
        strings.append(key.readString(name));
    }
}

void AddComboHistory(QComboBox* combo, const QString& text) {
    if (text.isEmpty())
        return;
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        combo->removeItem(found);
    if (combo->count() == kComboHistory)
        combo->removeItem(kComboHistory - 1);
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
}

void WriteRegVariant(const Value& value, const QString& keyPath, const QString& valueName) {
    try {
        RegistryKey key(keyPath, true);
        switch (value.kind()) {
        case Value::Kind::Unassigned:
        case Value::Kind::Null:
            key.deleteValue(valueName);
            break;
        case Value::Kind::Integer:
            key.writeInteger(valueName, value.asInt());
            break;
        case Value::Kind::Float:
        case Value::Kind::Currency:
            key.writeFloat(valueName, value.toDouble());
            break;
        case Value::Kind::DateTime:
            key.writeFloat(valueName, value.asDateTime().toOle());
            break;
        default:
            key.writeString(valueName, value.toString());
            break;
        }
        key.closeKey();
    } catch (const std::exception&) {
    }
}

void ReadRegVariant(Value& value, const QString& keyPath, const QString& valueName) {
    value = Value();
    try {
        RegistryKey key;
        if (!key.openKey(keyPath, false) || !key.valueExists(valueName))
            return;
        switch (key.valueType(valueName)) {
        case RegValueType::String:
            value = key.readString(valueName);
            break;
        case RegValueType::Integer:
            value = key.readInteger(valueName);
            break;
        default:
            value = key.readFloat(valueName);
            break;
        }
    } catch (const std::exception&) {
    }
}

QString SelectorKeyPath(QObject* component) {
    QWidget* owner = component ? OwnerForm(component) : nullptr;
    if (!owner)
        return QString();
    return RegKeyPath() + QLatin1Char('\\') + shortClassName(owner) + shortClassName(component);
}

void SaveSelectorValue(QObject* component, const Value& value, const QString& valueName) {
    const QString path = SelectorKeyPath(component);
    if (!path.isEmpty())
        WriteRegVariant(value, path, valueName);
}

void LoadSelectorValue(QObject* component, Value& value, const QString& valueName) {
    const QString path = SelectorKeyPath(component);
    if (!path.isEmpty())
        ReadRegVariant(value, path, valueName);
}
