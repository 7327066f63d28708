#pragma once

#include "operations/wizards/model/ReplaceWareModel.h"
#include "operations/wizards/money/TWizListWindow.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TfBsnSelector;
class TfWare;
struct TSelectedObj;

/// "Перевод остатков на другой склад": the window over ReplaceWareModel, a wizard list window. "OK" checks,
/// asks, runs the transfer and reports how many wares moved; a run the server refused keeps the window open
/// with its choices and the server's reason as it stands.
class TWizReplaceWare : public TWizListWindow {
    Q_OBJECT
public:
    explicit TWizReplaceWare(QObject* owner);
    ~TWizReplaceWare() override;

    ReplaceWareModel& model() { return m_model; }

    /// The opener's record is not read.
    void SetParams() {}
    void Button1Click();
    void Button2Click();
    /// What the chooser answered (the tests' way in).
    void applySource(const TSelectedObj& obj);
    void applyDestination(const TSelectedObj& obj);
    void cbGChange();
    /// The chosen list changed: "OK", "<" and "<<" follow it.
    void updateChosenActions() override;

protected:
    ModelCheck check() override;
    QString confirmText() const override;
    Outcome run() override;
    void focusField(const QString& field) override;
    QString failurePrefix() const override { return QString(); }
    void addOne() override;
    void addAll() override;

private:
    bool businessChosen();
    void businessChanged();
    void updateSourceActions();

    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbG = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* Button1 = nullptr;
    QLineEdit* edName2 = nullptr;
    QToolButton* Button2 = nullptr;
    TfWare* fWare1 = nullptr;
    ReplaceWareModel m_model;
};
