#pragma once

#include <QString>
#include <exception>
#include <functional>

/// The closing cycle of a wizard window without the window: OK checks and asks to close, closing with
/// OK's result saves, closing otherwise asks "Сохранить данные?". A save that fails keeps the window open
/// with its data and puts the result back to none, so that the next close asks again instead of saving
/// silently.
class WizCycle {
public:
    enum Result { None = 0, Ok = 1, Cancel = 2 };
    enum class Answer { Yes, No, Cancel };

    /// The window's checks (they show their own message); true lets OK close.
    std::function<bool()> validate;
    /// Asked after the checks pass (a wizard that confirms its run); unset: no question.
    std::function<bool()> confirm;
    /// Whether closing without OK loses anything (unset: always); false closes without the question.
    std::function<bool()> hasData;
    /// The save; false or an error is a failure (the error's text is the reason).
    std::function<bool()> save;
    /// The close question.
    std::function<Answer()> ask;
    /// After a successful save: the opener is told.
    std::function<void()> saved;
    /// A failed save's error, shown while the window stays.
    std::function<void(const std::exception_ptr& error)> failed;

    int result() const { return m_result; }

    /// "OK": true when the checks pass and the window is to close (the close then saves).
    bool pressOk();
    /// "Отмена": the window is to close (the close then asks).
    void pressCancel() { m_result = Cancel; }
    /// The window is about to close; false keeps it open.
    bool mayClose();

private:
    bool runSave();

    int m_result = None;
};
