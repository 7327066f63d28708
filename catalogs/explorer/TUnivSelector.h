#pragma once

#include "core/model/TSelectedObj.h"
#include "platform/data/Value.h"

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class TfEForm;

/// "Объекты системы" as a modal chooser: the explorer with OK enabled while an object of an asked kind is
/// chosen. Enter anywhere but in a combo box, and a double click on the chosen kind's list grid, confirm.
class TUnivSelector : public QDialog {
    Q_OBJECT
public:
    explicit TUnivSelector(QWidget* parent = nullptr);
    ~TUnivSelector() override;

    /// Which businesses the explorer offers: one (-1: every business of the user), those of a function, or
    /// one with the ware list over a warehouse's stock.
    enum class Scope { Business, Function, WareHouse };
    /// Builds the explorer over the scope's businesses, starting on the preselection, with the prompt for
    /// the mask.
    void start(const TSelectedObj& preselection, Scope scope, const ravel::Value& bsnOrFunc,
               const ravel::Value& warehouse, quint16 mask);
    /// The chosen object, its kind and its business written into obj.
    void takeChoice(TSelectedObj& obj) const;

    /// The idle update: the state label and OK.
    void updateActions();
    void OkExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TfEForm* fEForm1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* aOk = nullptr;
};

/// The text of the state label for a chosen kind.
QString SelectedKindText(quint8 kind);
/// "Выберите " and the words of the kinds in the mask.
QString SelectorPrompt(quint16 mask);
inline const QString TxtNothingSelected = QStringLiteral("Ничего не выбрано");
