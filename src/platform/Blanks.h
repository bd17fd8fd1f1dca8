#pragma once

#include <QByteArrayView>
#include <QStringView>

/** The text without the blanks (spaces, not tabs) at both ends, as the program's files and logs drop them. */
QStringView trimBlanks(QStringView text);
QByteArrayView trimBlanks(QByteArrayView text);

/** The text without spaces and tabs at both ends: the settings file and typed folder names count a tab as blank. */
QStringView trimBlanksAndTabs(QStringView text);
