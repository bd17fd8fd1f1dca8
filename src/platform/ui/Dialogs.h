#pragma once

#include <QString>

#include <optional>
#include <vector>

/**
 * Every standard message box and input box of the program goes through here, so that a test can give the
 * answers beforehand and read back what was asked, and no test ever waits on a modal box.
 */
class Dialogs {
public:
    enum class Button { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };
    /** The button sets of the standard boxes; the first button is the default. */
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
    enum class Icon { None, Information, Warning, Critical, Question };

    /** An answer given beforehand: the button, and for an input box the text typed. */
    struct Answer {
        Button button = Button::Ok;
        QString text;
    };
    static Answer press(Button button) { return {button, {}}; }
    static Answer type(const QString& text) { return {Button::Ok, text}; }

    /** What a box asked and how it was answered. */
    struct Asked {
        enum class Kind { Message, Input } kind = Kind::Message;
        QString caption;
        QString text;
        QString defaultText;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        Answer answer;
        /** True when the box came after the given answers had run out (it was answered as if escaped). */
        bool unanswered = false;
    };

    /** A standard message box; an empty caption gives the application's name. The text is shown as plain text. */
    static Button message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                          const QString& caption = {});
    /** A standard input box; nothing for Cancel. */
    static std::optional<QString> input(const QString& prompt, const QString& caption, const QString& defaultText = {});

    /**
     * From now on boxes are not shown: each takes the next of `answers`, and once they have run out a box is
     * answered as if Esc had been pressed (Cancel, No, or the only button). Replaces answers still pending.
     */
    static void setNextAnswers(std::vector<Answer> answers);
    /** The boxes asked since the answers were last set or cleared. */
    static const std::vector<Asked>& asked();
    /** Answers still pending. */
    static int pendingAnswers();
    /** Shows real boxes again and forgets what was asked. */
    static void clearAnswers();
};
