#pragma once

#include "station/BadgeDecode.h"

#include <QtGlobal>

class StationQuestions;

/**
 * The gates of every identification path once a person is known: a person whose attendance letter for today
 * is "X" is refused (with `expiredNotice` when a reader path gives its own form, else a standard box), then the
 * certification gate. The person is carried by name and ID, so a re-read of the records file by the gate
 * cannot hand the test to someone else. Returns the person's index to test, -1 when refused or gone.
 */
qint32 passIdentificationGates(StationQuestions& questions, qint32 index, const BadgeNotice* expiredNotice);

/** Tells a reader path's message in its form: the timed message or the message window opened anew. */
void tellBadgeNotice(StationQuestions& questions, const BadgeNotice& notice);
