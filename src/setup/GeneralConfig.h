#pragma once

#include "records/Settings.h"
#include "setup/ConfigOutcome.h"

#include <QString>

#include <optional>

/** The controls of the general configuration window, the boxes as typed. */
struct GeneralChoices {
    QString companyName;
    QString comPort;
    QString printerFontSize;
    QString printerFontName; // the label that the font dialog fills
    QString ignoreWorkGroup;
    QString tagType;
    QString passwordExpiration;
    QString altViewer;
    QString retestTime;
    QString welcome;
    QString scanBadge;
    bool allowOfflineTesting = false;
    bool showFailedExceptions = false;
};

/** The controls as the window shows them on loading: numbers as plain digits, the font size with its decimals. */
GeneralChoices loadGeneralChoices(const Settings& settings);

/**
 * The number a box holds: the whole text, blanks around it allowed, read with "." and with the locale's decimal
 * sign (never with a thousands separator). Nothing when it is no number.
 */
std::optional<double> numberOfBox(const QString& text);

/**
 * A text as the settings file can hold it: every comma and line-breaking character becomes a blank. Tells
 * whether there was a comma, which the window tells the user about.
 */
QString settingsText(const QString& text, bool* hadComma);

/**
 * OK of the window. Every box is checked before anything is stored: a number outside its setting's range (the
 * port, tag type and password time, the font size) and an alternate viewer path with a comma are refused with a
 * message naming the box, and then nothing is stored. Otherwise each setting is stored by its rule (numbers
 * rounded halves to even, the retest time held to 0 to 30, commas in texts replaced by blanks with a message).
 */
ConfigOutcome storeGeneralChoices(const GeneralChoices& choices, Settings& settings);
