/*
 * Declares an editor widget that keeps one ware category in a client dataset between Init and
 * Save, plus the message texts for name errors. The controls and the dataset are public, so code
 * outside the class can reach both. Init comes first, then ConfirmChanges, then Save.
 */
#pragma once

#include "platform/data/ClientDataSet.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The category's properties: parent, name (no "/"), short name; saved in one server transaction.
class TfWareCtgProp : public QWidget {
    Q_OBJECT
public:
    explicit TfWareCtgProp(QWidget* parent = nullptr);

    QLineEdit* edParent = nullptr;
    QPushButton* btnParent = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QCheckBox* chDisabled = nullptr;

    ravel::ClientDataSet cdsCtgGoodsProp;

    void Init(qint64 id, qint64 business, const ravel::Value& parent);
    bool ConfirmChanges();
    bool Save();
    // Gives -1 for a new category until Save has received an id for it.
    ravel::Value GetID() const { return FID; }
    void btnParentClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeControls();

    ravel::Value FID;
    qint64 FBsn = 0;
    // Null when Init was given UnverifiedWares; a parent picked later goes to the dataset instead.
    ravel::Value FParent;
};

inline const QString TxtSlashInName =
    QStringLiteral("В названиях категорий недопустимо использовать символ \"/\" - "
                   "знак деления. Замените его на другой символ.");
inline const QString CapSlashInName = QStringLiteral("Ошибка в названии");
inline const QString TxtCtgNameTaken =
    QStringLiteral("Такое название категории уже существует. Измените его");
inline const QString CapCtgNameTaken = QStringLiteral("Такое название категории уже существует");
