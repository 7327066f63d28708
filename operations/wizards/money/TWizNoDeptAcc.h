#pragma once

#include "operations/wizards/model/NoDeptAccModel.h"
#include "operations/wizards/money/TWizListWindow.h"

class QCheckBox;
class QLineEdit;
class QToolButton;
class TAccsFrame;
class TfBsnSelector;
class TfCurSelector;
struct TSelectedObj;

/// "Списание остатков со счета": the window over NoDeptAccModel.
class TWizNoDeptAcc : public TWizListWindow {
    Q_OBJECT
public:
    TWizNoDeptAcc();
    ~TWizNoDeptAcc() override;

    NoDeptAccModel& model() { return m_model; }

    /// The opener's record is not read.
    void SetParams() {}
    /// "...": the target through the object chooser (accounts and representatives).
    void Button1Click();
    /// What the chooser answered (the tests' way in).
    void applyTarget(const TSelectedObj& obj);

protected:
    ModelCheck check() override;
    QString confirmText() const override;
    Outcome run() override;
    void focusField(const QString& field) override;
    void addOne() override;
    void addAll() override;

private:
    void businessChanged();
    void updateSourceActions();
    void addRow(int visibleRow);

    TfBsnSelector* fBsnSelector1 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TAccsFrame* AccsFrame1 = nullptr;
    NoDeptAccModel m_model;
};
