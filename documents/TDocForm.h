#pragma once

#include "core/model/TDocPrintParams.h"
#include "platform/data/Value.h"

#include <QPointer>
#include <QWidget>

class DocModel;
struct ModelCheck;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;
namespace ravel {
class ClientDataSet;
class DataGrid;
struct DataGridColumn;
} // namespace ravel

/// The window every document shares over its model: a top-level window of its own with the print menu, OK
/// and Cancel; OK checks and confirms, the close saves and tells the notify window WM_SAVED with the
/// document's id; a save error keeps the window open with the user's data. Documents with lines add the
/// ware grid and its actions.
class TDocForm : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* N1 = nullptr; // "Открыть...": the filled template in the spreadsheet program
        QAction* N2 = nullptr; // "Распечатать...": the print preview
        QAction* aAddWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aClearWare = nullptr;
        QAction* aCalcAmount = nullptr;
    };

    ~TDocForm() override;
    const Actions& actions() const { return m_actions; }

    /// Loads the document of the record and shows it; the caller's datasets stay as they were.
    void LoadDoc(const TDocPrintParams& params, ravel::ClientDataSet* header, ravel::ClientDataSet* lines);
    /// OK's checks and, for a changed existing document, the user's confirmation.
    bool ConfirmChanges();
    /// 0 opens the filled template in the spreadsheet program, 1 shows it in the print preview.
    void PrintDoc(int mode);

protected:
    TDocForm(QWidget* notify, DocModel& model);
    DocModel& docModel() { return m_model; }
    /// The area above the buttons where a document lays out its editors.
    QVBoxLayout* body() { return m_body; }
    /// The ware grid with its tool bar and popup, over the model's lines.
    ravel::DataGrid* addLinesGrid(const QVector<ravel::DataGridColumn>& columns);

    /// The header's values into the editors, and the editors' into the header (only what differs).
    virtual void showFields() = 0;
    virtual void storeFields() = 0;
    /// The editor of a header field, focused by a refusal.
    virtual QWidget* editorOf(const QString& field) = 0;
    /// Sets the header field only when the editor holds something else, so that an untouched document
    /// stays unchanged and OK calls no save.
    static void storeHeaderValue(ravel::ClientDataSet& header, const QString& field, const ravel::Value& v);
    /// An editor's text as a header value: empty is Null.
    static ravel::Value headerText(const QString& text);
    /// Shows a refusal of the model and focuses its field.
    void showCheck(const ModelCheck& check);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onOk();
    void updateLineActions();
    // Read-only: nothing takes typing, no choice or line action; the print menu, OK and Cancel stay.
    void lockForReading();
    void deleteWare();
    void clearWares();
    void calcAmount();
    void addWare();
    QString registryKey(const QString& key) const;

    DocModel& m_model;
    QPointer<QWidget> m_notify;
    Actions m_actions;
    QVBoxLayout* m_body = nullptr;
    QToolButton* RxSpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblOkUnavailable = nullptr; // why OK is disabled

    ravel::DataGrid* DBGridEh1 = nullptr;
    bool m_okPressed = false;
};

/// Ends the opening without right 26: the missing-right message, then a silent abort.
void CheckDocumentsRight();

/// The opener every document shares: right 26, then its window made, loaded from the record and shown; an
/// error while loading frees the window and reaches the caller.
template <class Window>
void ShowDocWindow(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                   ravel::ClientDataSet* lines) {
    CheckDocumentsRight();
    auto* w = new Window(notify);
    try {
        w->LoadDoc(params, header, lines);
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
}
