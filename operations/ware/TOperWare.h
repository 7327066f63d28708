#pragma once

#include "core/Openers.h"
#include "core/settings/KeptPlacement.h"
#include "operations/TOperEditor.h"

class QMenu;
class QPushButton;
class OperWareModel;
class TfOperWare;

/// "Складская операция": the editor window of ware operations and reservations over the frame
/// TfOperWare; adds the closing buttons, the visa check with the stock check, and the extra functions.
class TOperWare : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperWare(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    /// The document of the operation through its opener, given the editor's header and lines.
    void PrintDocument(Opener<Openers::DocOpener> Openers::*opener);
    bool CheckAmount(double& available) override;

    /// The visa right of the operation in its business (the closing cycle's rule); false with the
    /// button hidden.
    bool HasVisaRight();

    void btnOkClick();
    void btnVisaClick();
    void advMarkExecute();
    void advUnVizaExecute();
    void advCopyExecute();
    void advOffExecute();
    void advPayExecute(bool offsetSum);
    void advAPGenExecute();
    /// Rebuilds the extra-function menu's states and captions, as its drop-down does.
    void updateAdvMenu();

    /// The extra functions' menu items, each named as its object.
    struct Actions {
        QAction* advMark = nullptr;
        QAction* advUnViza = nullptr;
        QAction* advCopy = nullptr;
        QAction* advOff = nullptr;
        QAction* advPay = nullptr;
        QAction* advPay_SYS = nullptr;
        QAction* advAPGen = nullptr;
        QAction* advBalance = nullptr;
        QAction* advCard = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    bool holdsUnsavedWork() override;

protected:
    void InitEditor(const TOperParamz& params) override;
    void closeEvent(QCloseEvent* event) override;
    void markLoaded() override;

private:
    /// The frame's operation, which the window saves, checks and reads.
    OperWareModel& operation();

    TfOperWare* fOperWare1 = nullptr;
    QPushButton* btnVisa = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* sbDocForm = nullptr;
    QPushButton* btnAdvMenu = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOk = nullptr;
    QMenu* pmAdv = nullptr;
    QMenu* pmDoc = nullptr;
    Actions m_actions;

    TOperParamz m_p;
    KeptPlacement m_placement{this, KeptPlacement::UnderClassName{QStringLiteral("qz26")}};
};
