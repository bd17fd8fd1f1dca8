#pragma once

#include <QStringView>

/** The text without the blanks (spaces, not tabs) at both ends, as the program's files and logs drop them. */
QStringView trimBlanks(QStringView text);
