#pragma once

#include "platform/data/Value.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QPushButton;
class QVBoxLayout;
class TCatalogFrame;

/// A catalog window: one list frame, shown either as the single child window of its kind inside the main
/// window or as a modal picker whose OK hands back the current record's id and name.
class TCatalogForm : public QDialog {
    Q_OBJECT
public:
    TCatalogForm(QWidget* parent, const QString& caption);
    ~TCatalogForm() override;

    /// Puts the frame above the OK/Cancel panel; the form does not own it otherwise than as a child.
    void setFrame(TCatalogFrame* frame);
    TCatalogFrame* frame() const { return m_frame; }
    /// Widgets above the frame (a business chooser) go here.
    QVBoxLayout* topLayout() const { return m_top; }

    bool isPicker() const { return m_picker; }
    void setPicker(bool picker);
    /// The caption of the picker's OK button.
    void setOkText(const QString& text);
    /// The id and name the opener hands back; by default the frame's key field and "Name".
    virtual ravel::Value pickedId() const;
    virtual QString pickedName() const;

    void done(int result) override;

protected:
    /// The OK/Cancel panel, shown only in picker mode.
    QWidget* okPanel = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TCatalogFrame* m_frame = nullptr;
    QVBoxLayout* m_top = nullptr;
    QVBoxLayout* m_body = nullptr;
    bool m_picker = false;
    bool m_closing = false;
};

/// Modal: a normal window for a picker; otherwise an MDI child, maximised.
void SetCatalogFormMode(TCatalogForm* form, bool modal);

/// How an opener runs a catalog window (the steps shared by every catalog opener).
struct CatalogOpenRequest {
    /// Creates the window, owned by owner (the main window when there is one).
    std::function<TCatalogForm*(QWidget* owner)> create;
    /// Initialises the created window (read-only flag, tool bar, data).
    std::function<void(TCatalogForm&)> init;
    bool modal = false;
    /// The users and groups openers only bring an open child window to the front, whatever modal says.
    bool frontOnlyWhenOpen = false;
    /// Centres a new window on the screen.
    bool centred = false;
};

/// Brings the single child window to the front, or creates the window: a child (registered in single) or a
/// picker shown modally and freed. When id converts to a non-empty text the list is placed on it. Answers
/// true only for a picker closed with OK; then id and name hold the choice.
bool ShowCatalogForm(QPointer<TCatalogForm>& single, const CatalogOpenRequest& request, ravel::Value& id,
                     QString& name);
