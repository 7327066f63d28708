#pragma once

#include "autoposting/generation/RunGridLayout.h"
#include "autoposting/model/ApOperListModel.h"
#include "core/settings/KeptPlacement.h"
#include "platform/ui/WindowMessage.h"

#include <QPointer>
#include <QWidget>

class QAction;

namespace ravel {
class DataGrid;
} // namespace ravel

/// "Генерация операций": the operations a saved operation generates, reviewed, reordered, created and
/// visaed. One at a time: a run does not start while another run's window is open.
class TAPOperList : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    explicit TAPOperList(QWidget* parent = nullptr);
    ~TAPOperList() override;
    static TAPOperList* instance();

    struct Actions {
        QAction* aUp = nullptr;
        QAction* aDown = nullptr;
        QAction* aDel = nullptr;
        QAction* aCreate = nullptr;
        QAction* aSet = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    ApOperListModel& model() { return m_model; }

    void BuildList(QWidget* owner, qint64 sourceOper);
    /// "Создать": creates the operations, hides the window, visas them as the archive's batch visa does,
    /// tells the owner and says what was created and visaed.
    void CreateOperations();
    void DelExecute();
    /// Shows, hides and titles the extra-data columns by the business's dictionary, around the grid layout
    /// saved for the business.
    void SetExtDataColumns(qint64 business);
    ravel::DataGrid& listGrid() const { return *grid; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowChanged();
    /// The automatic visa of one created operation in its editor, owned by the run's owner.
    AutoVisaOutcome VisaOperation(const VisaOper& op);

    ravel::DataGrid* grid = nullptr;
    Actions m_actions;
    ApOperListModel m_model;
    RunGridLayout m_layout{nullptr, QString()};
    KeptPlacement m_placement;
    QPointer<QWidget> m_owner;
};

/// The generation run for a saved operation; mode above 0 ends it at once.
void GenerateAPOperations(QWidget* owner, qint64 id_Oper, int mode);
