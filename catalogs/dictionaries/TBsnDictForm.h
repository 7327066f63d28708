#pragma once

#include "platform/data/Value.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class BusinessWindowState;
class TfBsnSelector;

/// A dictionary window of one business: the business selector (businesses where the user holds function 10)
/// above the dictionary's frame; the chosen business is kept per window under its registry key.
class TBsnDictForm : public QWidget {
    Q_OBJECT
public:
    /// keyName and className name the registry key (RegKeyPath\keyName\className); load fills the frame.
    TBsnDictForm(QWidget* parent, const QString& caption, const QString& keyName, const QString& className);
    ~TBsnDictForm() override;

    std::function<void(const ravel::Value& business)> load;

    /// Puts the frame under the selector.
    void setFrame(QWidget* frame);
    /// The stored business into the selector, then the frame loaded with it.
    void Init();
    /// The selector's business as the frames take it: -1 for none.
    ravel::Value business() const;

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    QWidget* frame = nullptr;

    BusinessWindowState* m_state = nullptr;
};

/// The dictionary window's opener: checks function 10, brings the open window to the front maximised or
/// creates it (an MDI child, maximised, freed on close) and loads it.
void ShowBsnDictWindow(QPointer<TBsnDictForm>& single, const std::function<TBsnDictForm*()>& create);
