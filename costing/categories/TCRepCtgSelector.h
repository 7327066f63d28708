#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class QTreeWidgetItem;
class TfCRepTree;

/// "Выбор категории": a category of a variant from its tree; the current one, the excluded one and those
/// below it are grey and cannot be chosen. "Отцепить" answers no category.
class TCRepCtgSelector : public QDialog {
    Q_OBJECT
public:
    explicit TCRepCtgSelector(QWidget* parent = nullptr);
    TfCRepTree& frame() const { return *fCRepTree; }
    void openFor(qint64 variant, const ravel::Value& current, const ravel::Value& excluded);
    /// The node may be chosen (what enables "OK" and leaves it black).
    bool choosable(const QTreeWidgetItem* item) const;

private:
    void selectionChanged();
    void paintNodes();

    TfCRepTree* fCRepTree = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnOk = nullptr;
    ravel::Value m_current;
};

/// Picks a category of the variant: true with its id and name on "OK", with Null and an empty name on
/// "Отцепить"; false otherwise.
bool SelectCRepCategory(qint64 variant, ravel::Value& category, QString& name, const ravel::Value& excluded);
