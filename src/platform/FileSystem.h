#pragma once

// The file layer. Every read, write, sync, rename and cut of a file goes through its seam, `fileSystem()`
// (FileSeam.h), which the fault-injecting tests replace: reads through FileRead.h and the line readers of
// TextFile.h, whole-file rewrites through AtomicFile.h, appends to shared files through FileLock.h.
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/FileRead.h"
#include "platform/FileSeam.h"
#include "platform/TemporaryNames.h"
