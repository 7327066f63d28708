#pragma once

#include "core/model/ModelCheck.h"

#include <QWidget>

class QAction;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class TfCurSelector;
class WizBackModel;
namespace ravel {
class DataGrid;
}

/// The page both return wizards share: the operation's data, the three currency choosers (disabled) and
/// the return-line grid with its tool bar, over a WizBackModel.
class TfWizBack : public QWidget {
    Q_OBJECT
public:
    explicit TfWizBack(QWidget* parent);

    struct Actions {
        QAction* aDelWare = nullptr;
        QAction* aCalcAmount = nullptr;
        QAction* aCalcSys = nullptr;
        QAction* aSumm = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void aDelWareExecute();
    void aCalcAmountExecute();
    void ActionList1Update();

protected:
    /// Builds the page over the subclass's model (a member made after this base).
    void setup(WizBackModel& model);
    /// After the model loaded: the header's texts, the currencies and the footers.
    void showHeader();
    /// Shows a check's message (error icon) and focuses its control; false when it failed.
    bool shown(const ModelCheck& check);
    QGridLayout* dataGrid() const { return m_data; }
    QVBoxLayout* outer() const { return m_outer; }
    /// Where a subclass puts a group between the data and the wares.
    void insertGroup(QGroupBox* box);
    virtual void focusField(const QString& field);

    QLineEdit* SrcName = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    TfCurSelector* fCurSelectorBsn = nullptr;

private:
    void buildGrid();

    QLineEdit* ReprName = nullptr;
    QLineEdit* ContrAgentName = nullptr;
    QLineEdit* BusinessName = nullptr;
    TfCurSelector* fCurSelector2 = nullptr;
    ravel::DataGrid* DBGridEh1 = nullptr;
    Actions m_actions;

    WizBackModel* mp = nullptr;
    QGridLayout* m_data = nullptr;
    QVBoxLayout* m_outer = nullptr;
};
