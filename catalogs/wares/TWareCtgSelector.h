#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class QTreeWidgetItem;
class TfWareCtgTree;

/// "Выбор категории": the category tree with OK for a category the caller accepts, "Отмена" and
/// "Отцепить" (no category).
class TWareCtgSelector : public QDialog {
    Q_OBJECT
public:
    explicit TWareCtgSelector(QWidget* parent = nullptr);

    void setRules(const ravel::Value& current, bool onlyWithoutWares, bool onlyWithoutChildren,
                  const ravel::Value& excluded, bool dblClickChooses);
    /// Whether the node passes the caller's rules.
    bool accepts(const QTreeWidgetItem* node) const;
    bool detached() const { return m_detached; }
    /// Builds the tree of the business with the category selected.
    void Init(const ravel::Value& category, const ravel::Value& business);
    ravel::Value GetCategoryID() const;
    QString GetCategoryName() const;

private:
    TfWareCtgTree* fWareCtgTree1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDetach = nullptr;
    ravel::Value m_current;
    bool m_onlyWithoutWares = false;
    bool m_onlyWithoutChildren = false;
    bool m_dblClick = false;
    bool m_detached = false;
};
