#pragma once

#include <QString>

#include <optional>

/**
 * The questions the station's gates, enrolment and the test window put to the person at the station. The
 * windows layer answers them with the password window, the standard boxes and the message windows; tests
 * script them.
 */
class StationQuestions {
public:
    virtual ~StationQuestions() = default;
    /**
     * The password window with `prompt` as its label and, unless empty, `title` as its title: the text typed,
     * or nothing for Cancel. The text goes to the caller only.
     */
    virtual std::optional<QString> password(const QString& prompt, const QString& title) = 0;
    /** A standard box with an OK button. */
    virtual void message(const QString& text) = 0;
    /** A standard box with an OK button and the warning icon. */
    virtual void warning(const QString& text) = 0;
    /** A standard box with Yes and No buttons; true for Yes. */
    virtual bool yesNo(const QString& text) = 0;
    /** A standard box with OK and Cancel buttons; true for OK. */
    virtual bool okCancel(const QString& text) = 0;
    /** An input box: the answer, or nothing for Cancel. */
    virtual std::optional<QString> input(const QString& prompt, const QString& caption) = 0;
    /** The timed message window. */
    virtual void timedMessage(const QString& text, int seconds) = 0;
    /** The alert window with its caption; it closes itself after `ticks` (none for 0) and may beep. */
    virtual void alert(const QString& text, const QString& caption, int ticks, bool beep) = 0;
};
