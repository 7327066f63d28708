#pragma once

#include "operations/wizards/TWizForm.h"
#include "operations/wizards/money/ReplaceWareModel.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TfBsnSelector;
class TfWare;
struct TSelectedObj;
namespace ravel {
class DataGrid;
}

/// "Перевод остатков на другой склад": the window over ReplaceWareModel, on the wizard window cycle. "OK"
/// checks, asks, runs the transfer and reports how many wares moved; a run the server refused keeps the
/// window open with its choices and the reason.
class TWizReplaceWare : public TWizForm {
    Q_OBJECT
public:
    explicit TWizReplaceWare(QObject* owner);
    ~TWizReplaceWare() override;

    ReplaceWareModel model;

    QGroupBox* gbSource = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbG = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* Button1 = nullptr;
    QLineEdit* edName2 = nullptr;
    QToolButton* Button2 = nullptr;
    TfWare* fWare1 = nullptr;
    QAction* aAddOne = nullptr;
    QAction* aDelOne = nullptr;
    QAction* aAddAll = nullptr;
    QAction* aDelAll = nullptr;
    QGroupBox* gbChosen = nullptr;
    ravel::DataGrid* grdCA = nullptr;

    /// The opener's record is not read.
    void SetParams() {}
    void Button1Click();
    void Button2Click();
    /// What the chooser answered (the tests' way in).
    void applySource(const TSelectedObj& obj);
    void applyDestination(const TSelectedObj& obj);
    void cbGChange();
    /// The chosen list changed: "OK", "<" and "<<" follow it.
    void updateChosenActions();

protected:
    bool Validate() override;
    bool ConfirmOk() override;
    bool HasData() const override;
    bool SaveData() override;
    void AfterSave() override;
    qint64 noticeId() const override { return m_id; }

private:
    void addOne();
    void addAll();
    bool businessChosen();
    void businessChanged();
    void updateSourceActions();

    qint64 m_id = 0;
    int m_moved = 0;
};
