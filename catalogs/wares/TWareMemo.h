#pragma once

#include "catalogs/wares/model/WareMemoModel.h"
#include "platform/data/Value.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// "Список товаров": one new ware per line of the memo, all of one category and one measure, created in
/// one server transaction.
class TWareMemo : public QDialog {
    Q_OBJECT
public:
    explicit TWareMemo(QWidget* parent = nullptr);

    qint64 FBsn = 0;
    qint64 FCategory = 0;
    qint64 FMeasure = 0;
    qint64 FFirstID = -1;

    void accept() override;
    /// Creates the wares; false after a failure, with none of the run left.
    bool CreateWares();
    void btnMeasureClick();

private:
    QLineEdit* edMeasure = nullptr;
    QPushButton* btnMeasure = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    WareMemoModel m_model;
};

inline const QString TxtNoWareNames = QStringLiteral("Не введены названия товаров");
