#pragma once

#include "archive/frame/ArcActionsModel.h"

#include <QObject>

class TfArc;

/// The archive frame's actions on operations: their menus, enabled states, questions, progress window and
/// refreshes around ArcActionsModel. Owned by the frame.
class ArcActions : public QObject {
    Q_OBJECT
public:
    explicit ArcActions(TfArc& frame);

    ArcActionsModel& model() { return m_model; }
    /// The enabled states of the governed actions for the current row and the selection.
    void updateStates();

    // The actions, also for hosts and tests that run them without a menu.
    void visaOne();
    void visaSelected();
    void unvisaOne();
    void unvisaSelected();
    void deleteSelected();
    void setError(bool mark);
    /// Assigns the user (Null: releases) as the checker; "Ошибка!" when the server refused any.
    void setChecker(const ravel::Value& user);
    void pickChecker();
    void setKoeffSelected(int value);
    void moveOperations();

private:
    void connectActions();
    void buildMenus();
    int currentRow() const;
    qint64 currentId() const;
    bool currentMirr() const;
    int currentKind() const;
    QVector<int> selectedRows() const;
    void refresh();
    void openRow(bool readOnly, bool correction, bool copy, bool deleteRequest, bool reservation,
                 bool autoViza);

    TfArc& m_frame;
    ArcActionsModel m_model;
};
