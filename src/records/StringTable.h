#pragma once

#include <QString>

/** The languages of the station's string table. */
enum class StringLanguage { EnglishUS, SpanishMX, EnglishCA };

/** The language the system's locale asks for: Spanish for any Spanish locale, en_CA, else English (US). */
StringLanguage systemStringLanguage();

/** String `number` (101 to 180) of the station's table in the system's language; empty when it has none. */
QString stringText(int number);
QString stringText(int number, StringLanguage language);
