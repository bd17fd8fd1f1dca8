#pragma once

#include "station/StationQuestions.h"

class QWidget;

/** The station's questions put with the password window, the standard boxes and the message windows. */
class WindowStationQuestions final : public StationQuestions {
public:
    /** Over which window the password window opens: none, or the one active when it opens. */
    enum class Parent { None, ActiveWindow };

    explicit WindowStationQuestions(Parent parent = Parent::None) : m_parent(parent) {}
    std::optional<QString> password(const QString& prompt, const QString& title) override;
    void message(const QString& text) override;
    void warning(const QString& text) override;
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;
    std::optional<QString> input(const QString& prompt, const QString& caption) override;
    void timedMessage(const QString& text, int seconds) override;
    void alert(const QString& text, const QString& caption, int ticks, bool beep) override;

private:
    Parent m_parent;
};
