#pragma once

/**
 * Asks first; on Yes rewrites the employee records file in alphabetical order of the names, without
 * duplicate names or IDs, and refills the name list. The table keeps its old order until the caller reads
 * the file again; the file's new version is left for that read (and for the one-second reload) to pick up.
 */
void SortNamesFile();
