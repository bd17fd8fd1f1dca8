#pragma once

#include <QDate>
#include <QString>

#include <functional>

/** Raises the table to its full capacity, keeping its contents; nothing when it is there already. */
void EnsureNameCapacity();
