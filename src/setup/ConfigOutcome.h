#pragma once

#include <QStringList>

/** What the OK of a configuration window came to: whether it stored, and the standard boxes to show, in order. */
struct ConfigOutcome {
    bool stored = false;
    QStringList messages;
};
