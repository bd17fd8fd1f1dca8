#pragma once

#include <QtGlobal>

/**
 * How many employees of the table the exceptions reports format rows for on one thread; 0, the default, shares the
 * rows of a large table between the reading thread and others. Small values let the joining of many pieces be seen
 * in a small table.
 */
void setExceptionRowPiece(qint32 employees);
