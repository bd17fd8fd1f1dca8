#pragma once

// The file layer. Every read, write, sync, rename and cut of a file goes through its seam, `fileSystem()`
// (FileSeam.h), which the fault-injecting tests replace.
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/FileSeam.h"
#include "platform/TemporaryNames.h"
