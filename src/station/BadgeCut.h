#pragma once

#include <QString>
#include <QStringView>

/**
 * The badge part of a scanned code. `useCount` > 0 keeps that many characters: the last ones, or the ones
 * after the first `skipCount`, or (with a negative `skipCount`) the ones before the last -`skipCount`;
 * a negative `useCount` keeps the first -`useCount`. A code too short for the rule is kept whole, or cut
 * as far as it can be. `length` is the length of `text`; only the first `length` characters are cut.
 */
QString CutBadgePart(QStringView text, qsizetype length, int useCount, int skipCount);
