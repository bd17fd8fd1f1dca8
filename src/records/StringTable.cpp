/*
 * Maps a string number from 101 to 180 to its text in the station's language. Each language's
 * table lists only the numbers that have a text. On first use, each table is spread into an
 * 80-slot column indexed by number minus 101, so a lookup is a single array access. Numbers absent
 * from a table stay as empty QStrings. The language comes from the system locale, read once and
 * kept for the run.
 */
#include "records/StringTable.h"

#include <QLocale>

#include <array>
#include <string>

namespace {

// The range is inclusive at both ends, so kCount is 180 - 101 + 1 = 80 slots.
constexpr int kFirst = 101;
constexpr int kLast = 180;
constexpr int kCount = kLast - kFirst + 1;

// Holds one table entry. `text` must be a null-terminated literal with static storage, because the
// column refers to it without copying.
struct Text {
    int number;
    const char16_t* text;
};

// The United States texts, exactly as the station shows them (blanks included). Numbers not listed are empty.
constexpr Text kEnglishUS[] = {
    {101, u"ESD PROTECTION TEST LOG"},
    {102, u"ESD Protection Test Results"},
    {103, u"Operator Information"},
    {104, u"Operator's Name"},
    {105, u"Date:"},
    {106, u"Time:"},
    {107, u"Wrist Strap:"},
    {108, u"Foot Strap:"},
    {109, u"Wrist Low Setting:"},
    {110, u"Foot low Setting:"},
    {111, u"Wrist high setting:"},
    {112, u"Foot high Setting:"},
    {113, u"Required"},
    {114, u"if switch"},
    {115, u"not used"},
    {120, u"Action:"},
    {121, u"Received:"},
    {123, u"Wrist high"},
    {124, u"Right foot high"},
    {125, u"Left foot high"},
    {126, u"Wrist Low"},
    {127, u"Right Foot Low"},
    {128, u"Left Foot Low"},
    {129, u"Communications failure"},
    {130, u"Readings OK thank you.  Please press the Enter key or click on Cancel."},
    {131, u"Wrist strap is low. Check and try again."},
    {132, u"Left heel is low.  Check and try again."},
    {133, u"Right heel is low.  Check and try again."},
    {134, u"Wrist strap is high.  Make sure it is connected and try again."},
    {135, u"Left heel is high.  Make sure it is connected and try again."},
    {136, u"Right heel is high. Make sure it is connected and try again."},
    {137, u"OK"},
    {138, u"Communications failure.  Try pressing the switch longer."},
    {140, u"Results"},
    {141, u"Wrist:"},
    {142, u"Left foot:"},
    {143, u"Right foot:"},
    {158, u"Sorry your ID was not found.  Please contact your supervisor."},
    {159, u"Welcome"},
    {161, u"Please scan your badge"},
    {162, u"Please type your name"},
    {163, u"Please type your ID#"},
    {164, u"Please type your badge#"},
    {165, u"Press Button"},
    {166, u"Please plug in wrist strap"},
    {167, u"Step on foot plate"},
    {168, u"Select rocker switch position"},
    {169, u"Press and hold the button"},
    {170, u"Multiple problems"},
    {171, u"Wrist is Low."},
    {172, u"Left foot is low."},
    {173, u"Right foot is low."},
    {174, u"Wrist is high."},
    {175, u"Left foot is high."},
    {176, u"Right foot is high."},
    {177, u"or type name (Roe, Tilda)"},
    {178, u"or type ID#"},
    {179, u"or type badge#"},
    {180, u"or type name (Roe, Tilda) or ID#"},
};

// Spanish (Mexico). Written without accents, as the texts the station has always shown in Spanish;
// 158 and 168 keep their English texts. 158, 159 and 161 become settings defaults and hold no comma.
constexpr Text kSpanishMX[] = {
    {101, u"BITACORA DE PRUEBA DE EQUIPO ESD"},
    {102, u"Resultados de la prueba de proteccion ESD"},
    {103, u"Informacion del operador"},
    {104, u"Nombre del operador"},
    {105, u"Fecha:"},
    {106, u"Hora:"},
    {107, u"Pulsera:"},
    {108, u"Talonera:"},
    {109, u"Limite bajo de pulsera:"},
    {110, u"Limite bajo de talonera:"},
    {111, u"Limite alto de pulsera:"},
    {112, u"Limite alto de talonera:"},
    {113, u"Requerida"},
    {114, u"segun interruptor"},
    {115, u"no se usa"},
    {120, u"Accion:"},
    {121, u"Recibido:"},
    {123, u"Pulsera alta"},
    {124, u"Pie derecho alto"},
    {125, u"Pie izquierdo alto"},
    {126, u"Pulsera baja"},
    {127, u"Pie derecho bajo"},
    {128, u"Pie izquierdo bajo"},
    {129, u"Falla de comunicacion"},
    {130, u"Lecturas correctas. Gracias.  Presione la tecla Enter o haga clic en Cancelar."},
    {131, u"La pulsera esta baja. Revisela e intente de nuevo."},
    {132, u"El talon izquierdo esta bajo.  Reviselo e intente de nuevo."},
    {133, u"El talon derecho esta bajo.  Reviselo e intente de nuevo."},
    {134, u"La pulsera esta alta.  Asegurese de que este conectada e intente de nuevo."},
    {135, u"El talon izquierdo esta alto.  Asegurese de que este conectado e intente de nuevo."},
    {136, u"El talon derecho esta alto. Asegurese de que este conectado e intente de nuevo."},
    {137, u"OK"},
    {138, u"Falla de comunicacion.  Intente presionar el interruptor por mas tiempo."},
    {140, u"Resultados"},
    {141, u"Pulsera:"},
    {142, u"Pie izquierdo:"},
    {143, u"Pie derecho:"},
    {158, u"Sorry your ID was not found.  Please contact your supervisor."},
    {159, u"Bienvenido"},
    {161, u"Inserta tu codigo de barras"},
    {162, u"Escriba su nombre"},
    {163, u"Escriba su numero de ID"},
    {164, u"Escriba su numero de gafete"},
    {165, u"Presione el boton"},
    {166, u"Conecte la pulsera"},
    {167, u"Pise la placa de los pies"},
    {168, u"Select rocker switch position"},
    {169, u"Presione y mantenga el boton"},
    {170, u"Varios problemas"},
    {171, u"La pulsera esta baja."},
    {172, u"El pie izquierdo esta bajo."},
    {173, u"El pie derecho esta bajo."},
    {174, u"La pulsera esta alta."},
    {175, u"El pie izquierdo esta alto."},
    {176, u"El pie derecho esta alto."},
    {177, u"o escriba su nombre (Roe, Tilda)"},
    {178, u"o escriba su numero de ID"},
    {179, u"o escriba su numero de gafete"},
    {180, u"o escriba su nombre (Roe, Tilda) o numero de ID"},
};

using Column = std::array<QString, kCount>;

// Every number in `texts` must lie between kFirst and kLast, since it is used as an index with no
// check. A later entry with the same number overwrites an earlier one.
template <std::size_t N> Column buildColumn(const Text (&texts)[N])
{
    Column column;
    for (const Text& t : texts) {
        // The length is counted up to the terminating null, so blanks inside and at the ends of
        // the text are kept exactly.
        const auto length = static_cast<qsizetype>(std::char_traits<char16_t>::length(t.text));
        // QString::fromRawData wraps the static UTF-16 literal instead of copying it. This is
        // sound only because the literals live for the whole program. For example, entry 159 lands
        // in slot 159 - 101 = 58.
        column[static_cast<std::size_t>(t.number - kFirst)] =
            QString::fromRawData(reinterpret_cast<const QChar*>(t.text), length);
    }
    return column;
}

// Builds each column the first time it is needed. Function-local statics are initialised once,
// even when several threads call this at the same time.
const Column& column(StringLanguage language)
{
    // Both columns are built together on the first call, whichever language was asked for.
    static const Column us = buildColumn(kEnglishUS);
    static const Column mx = buildColumn(kSpanishMX);
    // The Canadian texts equal the United States ones.
    return language == StringLanguage::SpanishMX ? mx : us;
}

} // namespace

// A Spanish locale of any territory, such as es_ES or es_AR, gets the Mexican texts.
StringLanguage stringLanguageOf(const QLocale& locale)
{
    if (locale.language() == QLocale::Spanish)
        return StringLanguage::SpanishMX;
    // EnglishCA is a separate value, but column() returns the United States column for it.
    if (locale.language() == QLocale::English && locale.territory() == QLocale::Canada)
        return StringLanguage::EnglishCA;
    return StringLanguage::EnglishUS;
}

StringLanguage systemStringLanguage()
{
    // The locale is read on the first call only. A locale change made later in the run is not
    // seen.
    static const StringLanguage language = stringLanguageOf(QLocale::system());
    return language;
}

QString stringText(int number)
{
    return stringText(number, systemStringLanguage());
}

QString stringText(int number, StringLanguage language)
{
    // A number outside the range gives an empty string, for example 100 or 181. A number inside
    // the range with no text, such as 116, also gives an empty string, from its unfilled slot.
    if (number < kFirst || number > kLast)
        return {};
    return column(language)[static_cast<std::size_t>(number - kFirst)];
}
