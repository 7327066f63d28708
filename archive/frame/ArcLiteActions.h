#pragma once

#include "archive/model/ArcActionsModel.h"

#include <QObject>

class TfArcLite;

/// The light archive frame's actions on the server: processing and checker assignment, the visa, the
/// error mark, the revisions and the sums window. The questions and messages are here, the calls and
/// the batch over the selection in ArcActionsModel. Owned by the frame.
class ArcLiteActions : public QObject {
    Q_OBJECT
public:
    explicit ArcLiteActions(TfArcLite& frame);

    ArcActionsModel& model() { return m_model; }

    /// Assigns (a user) or releases (Null) the checker of the current or the selected rows; reloads when
    /// any was done and raises "Ошибка!" when any was refused.
    void SetChecker(const ravel::Value& user);
    void pickChecker();
    void visaOne();
    void setError(bool mark);
    /// Reports whose windows are not in the program stay off.
    void disableMissingReports();

private:
    qint64 currentId() const;
    bool hasRows() const;

    TfArcLite& m_frame;
    ArcActionsModel m_model;
};
