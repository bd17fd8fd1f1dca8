#pragma once

#include <QtGlobal>

/**
 * How many employees of the table the exceptions reports take as one piece of their rows; 0, the default, cuts a
 * large table in two pieces per thread and leaves a small one whole. Small values let the joining of many pieces
 * be seen in a small table.
 */
void setExceptionRowPiece(qint32 employees);
