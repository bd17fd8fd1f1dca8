/*
 * Checks the string table lookup stringText(number, language) and the mapping from a QLocale to a
 * StringLanguage. Listed texts must match exactly, while numbers never listed must come back empty
 * in every language. Spanish must have a text for exactly the numbers that English has, and most
 * of those must differ from the English. Further tests pin the locale mapping, forbid commas in
 * three texts and expect the process's own language to be EnglishUS.
 */
#include "records/StringTable.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct Case {
    int number;
    StringLanguage language;
    const char* text;
};

// Each entry pairs a number and language with the exact Latin-1 text expected back; Spanish 158
// and 168 expect the English wording unchanged.
const Case kCases[] = {
    {101, StringLanguage::EnglishUS, "ESD PROTECTION TEST LOG"},
    {130, StringLanguage::EnglishUS, "Readings OK thank you.  Please press the Enter key or click on Cancel."},
    {131, StringLanguage::EnglishUS, "Wrist strap is low. Check and try again."},
    {158, StringLanguage::EnglishUS, "Sorry your ID was not found.  Please contact your supervisor."},
    {159, StringLanguage::EnglishUS, "Welcome"},
    {161, StringLanguage::EnglishUS, "Please scan your badge"},
    {168, StringLanguage::EnglishUS, "Select rocker switch position"},
    {180, StringLanguage::EnglishUS, "or type name (Roe, Tilda) or ID#"},

    {101, StringLanguage::SpanishMX, "BITACORA DE PRUEBA DE EQUIPO ESD"},
    {161, StringLanguage::SpanishMX, "Inserta tu codigo de barras"},
    {165, StringLanguage::SpanishMX, "Presione el boton"},
    {158, StringLanguage::SpanishMX, "Sorry your ID was not found.  Please contact your supervisor."},
    {168, StringLanguage::SpanishMX, "Select rocker switch position"},

    {101, StringLanguage::EnglishCA, "ESD PROTECTION TEST LOG"},
    {136, StringLanguage::EnglishCA, "Right heel is high. Make sure it is connected and try again."},
    {176, StringLanguage::EnglishCA, "Right foot is high."},
};

const StringLanguage kLanguages[] = {StringLanguage::EnglishUS, StringLanguage::SpanishMX, StringLanguage::EnglishCA};

} // namespace

TEST(StringTable, QuotedTexts)
{
    for (const Case& c : kCases)
        EXPECT_EQ(stringText(c.number, c.language), QString::fromLatin1(c.text)) << c.number;
}

TEST(StringTable, NumbersNeverQuotedAreEmptyInEveryLanguage)
{
    for (StringLanguage language : kLanguages) {
        // 0 and -1 are included, so numbers outside the table must yield an empty string rather
        // than fail.
        for (int n : {100, 116, 117, 118, 119, 122, 139, 144, 150, 157, 160, 181, 0, -1})
            EXPECT_TRUE(stringText(n, language).isEmpty()) << n;
    }
}

TEST(StringTable, LanguageOfTheLocale)
{
    // Every Spanish locale maps to SpanishMX and only en_CA gives EnglishCA; fr_CA, other English
    // locales, German, C and POSIX all fall back to EnglishUS.
    const struct {
        const char* locale;
        StringLanguage language;
    } cases[] = {
        {"es_MX", StringLanguage::SpanishMX}, {"es_ES", StringLanguage::SpanishMX},
        {"es_AR", StringLanguage::SpanishMX}, {"en_CA", StringLanguage::EnglishCA},
        {"fr_CA", StringLanguage::EnglishUS}, {"en_US", StringLanguage::EnglishUS},
        {"en_GB", StringLanguage::EnglishUS}, {"de_DE", StringLanguage::EnglishUS},
        {"C", StringLanguage::EnglishUS},     {"POSIX", StringLanguage::EnglishUS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringLanguageOf(QLocale(QString::fromLatin1(c.locale))), c.language) << c.locale;
}

TEST(StringTable, SpanishHasATextWhereverEnglishHasOne)
{
    for (int n = 101; n <= 180; ++n) {
        const bool english = !stringText(n, StringLanguage::EnglishUS).isEmpty();
        EXPECT_EQ(!stringText(n, StringLanguage::SpanishMX).isEmpty(), english) << n;
        // 158, 168 and 137 are exempt from the must-differ check; every other number with English
        // text needs distinct Spanish wording.
        if (english && n != 158 && n != 168 && n != 137) {
            EXPECT_NE(stringText(n, StringLanguage::SpanishMX), stringText(n, StringLanguage::EnglishUS)) << n;
        }
    }
}

TEST(StringTable, SettingsDefaultsHoldNoComma)
{
    for (StringLanguage language : kLanguages) {
        // These three texts must hold no comma in any of the three languages.
        for (int n : {158, 159, 161})
            EXPECT_FALSE(stringText(n, language).contains(u',')) << n;
    }
}

TEST(StringTable, TestsRunInUnitedStatesEnglish)
{
    // The one-argument stringText is then expected to give the EnglishUS text, so the test
    // environment's locale must resolve to EnglishUS.
    EXPECT_EQ(systemStringLanguage(), StringLanguage::EnglishUS);
    EXPECT_EQ(stringText(101), "ESD PROTECTION TEST LOG");
}
