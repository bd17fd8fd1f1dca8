#pragma once

#include <cstddef>

/**
 * Lets the next `bytes` of heap growth be backed by huge pages where the kernel offers them on request. A
 * large table of small texts otherwise pays one page fault per 4 KB the first time it is filled, which on
 * some machines costs more than reading and parsing the file. Does nothing where it cannot be done; once per
 * process is enough.
 */
void adviseHugePagesForHeap(std::size_t bytes);
