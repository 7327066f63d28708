#pragma once

#include <QDialog>

class BuffListModel;
class QPushButton;
class TfBuffSelector;

/// "Выбор буфера": the modal chooser of an operation buffer.
class TBuffSelector : public QDialog {
    Q_OBJECT
public:
    explicit TBuffSelector(QWidget* parent = nullptr);

    /// The buffers listed, their current row the choice.
    BuffListModel& buffers();
    /// The list reread, standing on id_Buff.
    void refresh(qint64 id_Buff);
    /// OK while the list has rows.
    void updateOk();

private:
    TfBuffSelector* fBuffSelector1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

/// The chooser, standing on id_Buff; on OK the chosen buffer (-13 the temporary one) and its name.
bool SelectBuff(qint64& id_Buff, QString& name);
