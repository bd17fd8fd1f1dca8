#pragma once

#include <QString>

#include <optional>

/** The attendance report's year prompt: an input box "Year entry" asking "Year?"; nothing for Cancel. */
std::optional<QString> AskYearEntry(const QString& defaultText);

/** Makes MakeAttendanceReport ask its year through AskYearEntry (once, at start-up). */
void installAttendanceYearPrompt();
