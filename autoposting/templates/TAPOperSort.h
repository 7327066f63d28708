#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;

/// "Порядок создания": the templates of a condition to put in the order the generation creates them.
class TAPOperSort : public QDialog {
    Q_OBJECT
public:
    explicit TAPOperSort(QWidget* parent);

    /// Lists the condition's templates in their order.
    void Load(qint64 condition);
    /// The templates' ids in the order shown.
    QVector<qint64> order() const;
    void moveUp();
    void moveDown();
    void updateButtons();

private:
    QListWidget* lbOper = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

/// Shows the order of the condition's templates; true when it was confirmed and stored. A store the
/// server refused is shown and answers false.
bool ShowAPOperSort(qint64 condition);
