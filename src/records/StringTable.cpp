#include "records/StringTable.h"

#include <QLocale>

StringLanguage systemStringLanguage()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::Spanish)
        return StringLanguage::SpanishMX;
    if (locale.language() == QLocale::English && locale.territory() == QLocale::Canada)
        return StringLanguage::EnglishCA;
    return StringLanguage::EnglishUS;
}

QString stringText(int number)
{
    return stringText(number, systemStringLanguage());
}

QString stringText(int, StringLanguage)
{
    return {};
}
