#pragma once

#include "platform/FileSystem.h"

#include <QString>

// The log sort's steps on whole files; every change goes through the file layer.
namespace logsort {

/** The file `name` of the current directory (the program directory), its case as found. */
QString inCurrentDir(const char* name);
bool sameFile(const QString& a, const QString& b);
/** Whether two names are one file: the same data, whether by a link of the folders or a second name of the file. */
bool sharesData(const QString& a, const QString& b);
/** Renames and syncs the folder. */
bool renameFile(const QString& from, const QString& to);
/**
 * A second name of the file `source` under a temporary name beside `target` (one that the start-up's removal of
 * leftovers knows), held by `hold` from before it exists so that no start-up removes it while the run needs it;
 * empty where the file system has no such names, or `source` is a symbolic link.
 */
QString linkAside(const QString& source, const QString& target, TemporaryHold& hold);
/**
 * Makes the backup `target` hold what the backup `source` holds now: a second name of its file, which nothing writes
 * into (each is only ever replaced whole), or a copy where the file system has no such names.
 */
bool keepBackup(const QString& source, const QString& target);

} // namespace logsort
