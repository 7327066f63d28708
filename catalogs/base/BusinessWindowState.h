#pragma once

#include "platform/data/Value.h"

#include <QObject>
#include <QString>
#include <functional>

class TfBsnSelector;

/// How a window that works inside one business comes back and then follows its business chooser.
/// restore() runs once, always in this order: the grid set up (columns, stored layout), the business (the
/// one the opener names, else the one stored for the window while the user still sees it, else the
/// chooser's own pick), the list opened for that business, the actions' states. Opening before the grid
/// exists or with a business the chooser does not show leaves a window that looks loaded and is not.
/// Afterwards every business chosen in the chooser reopens the list and updates the states the same way.
/// The last business chosen (above 0) is stored when the chooser goes, for the next window of the kind.
class BusinessWindowState : public QObject {
    Q_OBJECT
public:
    struct Steps {
        std::function<void()> setUpGrid;
        /// Opens the list for the business; -1 when none is chosen.
        std::function<void(const ravel::Value& business)> open;
        std::function<void()> updateActions;
    };

    /// The state lives as long as the chooser; key is the registry key of the value "id_Bsn".
    BusinessWindowState(TfBsnSelector* selector, const QString& key, Steps steps);
    ~BusinessWindowState() override;

    /// openWith: a business (above 0) that the opener hands the window; it wins over the stored one.
    void restore(const ravel::Value& openWith = ravel::Value());
    bool restored() const { return m_restored; }
    /// The chooser's business as the lists take it: -1 for none.
    ravel::Value business() const;
    /// The business stored for windows of this kind; Null when none.
    ravel::Value stored() const;

private:
    void follow();

    TfBsnSelector* m_selector;
    QString m_key;
    Steps m_steps;
    ravel::Value m_last;
    bool m_restored = false;
};

inline const QString RegWindowBusiness = QStringLiteral("id_Bsn");
