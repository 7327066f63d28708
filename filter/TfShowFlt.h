#pragma once

#include "core/settings/KeptPlacement.h"
#include "filter/UFObjectChoice.h"

#include <QDialog>

class QPushButton;
class TTaskMasterClass;
class TUFFrame;

namespace ravel {
class ServerConnection;
}

/// "Условия поиска": the conditions frame over a copy of a task's conditions, closed with "OK" only when
/// every condition is complete.
class TfShowFlt : public QDialog {
    Q_OBJECT

public:
    explicit TfShowFlt(QWidget* parent = nullptr);
    ~TfShowFlt() override;

    TUFFrame* frame() const { return UFFrame1; }

    void accept() override;

private:
    TUFFrame* UFFrame1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    KeptPlacement m_placement;
};

/// Edits the task's conditions in "Условия поиска"; true when the user closed it with "OK", and only then
/// are the task's conditions replaced by the edited ones. The filter server's refusals while loading the
/// universe, and "Ошибка при чтении условий фильтра" for a condition that cannot be copied back, reach the
/// caller as ravel::Error with the task unchanged by the loading.
bool ShowFilterConditions(ravel::ServerConnection& connection, int universeId, int business,
                          const TSelectObjectEvent& onSelectObject, QWidget* owner, TTaskMasterClass& task);
